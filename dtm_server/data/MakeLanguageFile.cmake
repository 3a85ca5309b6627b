# cmake -DOUTPUT=<Language.xml> -DINPUTS=<a.en.xml|b.en.xml|...> -P MakeLanguageFile.cmake
#
# Merges the English text files of the areas into the one language file of the DTM server. Each
# input is a <texts> document of <text key="..."><locale code="en">...</locale></text> entries; the
# output lists language 1033 and every entry, in file order. A key defined twice fails the build,
# so two areas cannot silently overwrite each other's text.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(entries "")
set(keys "")
foreach(input IN LISTS INPUTS)
    file(READ ${input} content)
    string(FIND "${content}" "<texts>" open)
    string(FIND "${content}" "</texts>" close REVERSE)
    if(open EQUAL -1 OR close EQUAL -1)
        message(FATAL_ERROR "${input}: no <texts> element")
    endif()
    math(EXPR from "${open} + 7")
    math(EXPR length "${close} - ${from}")
    string(SUBSTRING "${content}" ${from} ${length} body)
    string(REGEX MATCHALL "<text[ \t\r\n]+key=\"[^\"]*\"" found "${body}")
    foreach(entry IN LISTS found)
        string(REGEX REPLACE "^<text[ \t\r\n]+key=\"([^\"]*)\"$" "\\1" key "${entry}")
        list(FIND keys "${key}" known)
        if(NOT known EQUAL -1)
            message(FATAL_ERROR "${input}: the key ${key} is defined twice")
        endif()
        list(APPEND keys "${key}")
    endforeach()
    get_filename_component(name ${input} NAME)
    string(APPEND entries "  <!-- ${name} -->${body}")
endforeach()
file(WRITE ${OUTPUT}.new "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<LanguageDictionary>
  <languages>
    <language lcid=\"1033\" code=\"en\"/>
  </languages>
  <texts>
${entries}
  </texts>
</LanguageDictionary>
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
