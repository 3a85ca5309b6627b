# cmake -DLANGUAGE=<Language.xml> -DSOURCES=<source root> -DOUTPUT=<folder> -P MakeHelpProject.cmake
#
# Writes the HTML Help project of the online help file into OUTPUT: a start topic, a topic for
# every online page that has a help context id, the contents tree in the navigation tree's order,
# and the project file with the context map. The pages, their parameters and methods and the
# context ids are read from the C++ tables that the DTM builds its menus from, so the help follows
# them; every text comes from the merged English language file. A table this script cannot read,
# or a key without an English text, fails the build.
#
# The tables are read from their source text, after comments and line breaks are dropped:
#   MenuInitializer.h    enum MenuId              the menus' numeric ids
#   MenuInitializer.cpp  MenuRecord arrays        Edit(Id), Show(Id), Run(L"method"), Gap
#                        onlineMenus[]            {MenuId, L"name", L"{label key}", parent, records}
#   DTMCoreDeviceModel.cpp  menuHelp[]            {menu id, context id}
#   ParameterTable.cpp   rows[]                   Number/Enumeration/Bits/Text/Day(Id, L"name", ...),
#                                                 the handling (R, RW or NoHandling) among them
#                        relations[]              {value, unit parameter, takes its unit}
#   MethodInitializer.cpp  methods[]              {method::X, L"name", texts, L"label", help, ...}
#   FamilyIds.h          enum ParameterId         the parameters' numeric ids
#   Initializers.cpp     the standard HART parameters: factory.CreateXParameter(XId, L"name", ...)
#                        followed by SetLabel(L"key"), SetHelp(L"key") and SetHandling(...)

# CMake lists split at ";": the sources' semicolons become this mark, which they do not contain.
set(end "`")

function(read_source path out)
    file(READ ${SOURCES}/${path} text)
    string(FIND "${text}" "${end}" found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${path} holds the character ${end}, which this script uses as a separator")
    endif()
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    string(REPLACE ";" "${end}" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The body between the braces of `declaration { ... };`.
function(table_body source declaration path out)
    string(REGEX MATCH "${declaration} {([^${end}]*)}${end}" found "${source}")
    if(NOT found)
        message(FATAL_ERROR "${path}: no table \"${declaration}\"")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# For each `pattern` (two groups) in the table: <prefix>_<first> = <second>, and <prefix>_keys
# lists the firsts in table order.
function(read_pairs path declaration pattern prefix)
    read_source(${path} source)
    table_body("${source}" "${declaration}" ${path} body)
    string(REGEX MATCHALL "${pattern}" pairs "${body}")
    if(NOT pairs)
        message(FATAL_ERROR "${path}: no rows in \"${declaration}\"")
    endif()
    set(keys "")
    foreach(pair IN LISTS pairs)
        string(REGEX MATCH "${pattern}" found "${pair}")
        set(${prefix}_${CMAKE_MATCH_1} ${CMAKE_MATCH_2} PARENT_SCOPE)
        list(APPEND keys ${CMAKE_MATCH_1})
    endforeach()
    set(${prefix}_keys ${keys} PARENT_SCOPE)
endfunction()

file(READ ${LANGUAGE} language)
function(text key out)
    string(REGEX MATCH "<text key=\"${key}\"><locale code=\"en\">([^<]*)</locale>" found "${language}")
    if(NOT found)
        message(FATAL_ERROR "${LANGUAGE}: no English text for the key ${key}")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
# The text of a key that may be empty: empty then.
function(optional_text key out)
    set(value "")
    if(key)
        text(${key} value)
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A key as a parameter row gives it: Std (the name followed by _Label or _Help), NotSet or Empty
# (no text), or Key:key.
function(row_key name given suffix out)
    if(given STREQUAL "Std")
        set(${out} "${name}_${suffix}" PARENT_SCOPE)
    elseif(given MATCHES "^Key:(.+)$")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# The parameters: label key, help key and a fixed unit key, or the parameter that lends its unit.
read_source(dtm_server/DTMSpecific/ParameterTable.cpp parameterSource)
table_body("${parameterSource}" "constexpr ParameterRow rows\\[\\] =" ParameterTable.cpp rows)
string(REGEX REPLACE "Key\\(L\"([^\"]*)\"\\)" "Key:\\1" rows "${rows}")
string(REGEX MATCHALL "(Number|Enumeration|Bits|Text|Day)\\([^()]*\\)" rows "${rows}")
foreach(row IN LISTS rows)
    string(REGEX MATCH "^([A-Za-z]+)\\((.*)\\)$" found "${row}")
    set(kind ${CMAKE_MATCH_1})
    string(REPLACE ", " ";" arguments "${CMAKE_MATCH_2}")
    list(GET arguments 0 id)
    list(GET arguments 1 name)
    string(REGEX REPLACE "^L\"(.*)\"$" "\\1" name "${name}")
    set(label Std)
    set(help Std)
    set(unit "")
    if(kind STREQUAL "Number")
        list(GET arguments 4 label)
        list(GET arguments 5 help)
        list(GET arguments 8 handling)
        list(LENGTH arguments count)
        if(count GREATER 9)
            list(GET arguments 9 unit)
        endif()
    elseif(kind STREQUAL "Enumeration")
        list(GET arguments 2 label)
        list(GET arguments 3 help)
        list(GET arguments 4 handling)
    elseif(kind STREQUAL "Bits")
        list(GET arguments 3 label)
        list(GET arguments 4 help)
        list(GET arguments 5 handling)
    elseif(kind STREQUAL "Text")
        list(GET arguments 4 handling)
    else()
        list(GET arguments 2 handling)
    endif()
    if(NOT handling MATCHES "^(R|RW|NoHandling)$")
        message(FATAL_ERROR "ParameterTable.cpp: cannot read the handling of the row ${row}")
    endif()
    if(handling STREQUAL "R")
        set(parameter_${id}_readOnly TRUE)
    endif()
    row_key(${name} "${label}" Label parameter_${id}_label)
    row_key(${name} "${help}" Help parameter_${id}_help)
    if(unit MATCHES "^L\"(.+)\"$")
        set(parameter_${id}_unit "${CMAKE_MATCH_1}")
    endif()
    set(parameter_${id}_known TRUE)
endforeach()
# The standard HART parameters come before the table, from the HART model's own initializer,
# which names them by numbers that the family's identifiers share.
read_pairs(dtm_server/DTMSpecific/FamilyIds.h "enum ParameterId : std::int32_t" "([A-Za-z0-9]+) = ([0-9]+)" family)
read_source(DeviceModel/model/Initializers.cpp standardSource)
string(REGEX MATCHALL "factory\\.Create[A-Za-z0-9]+Parameter\\([A-Za-z]+, L\"[a-z_]+\"" creates "${standardSource}")
if(NOT creates)
    message(FATAL_ERROR "Initializers.cpp: no standard parameters")
endif()
foreach(create IN LISTS creates)
    string(REGEX MATCH "\\(([A-Za-z]+), L\"[a-z_]+\"" found "${create}")
    string(REGEX MATCH "constexpr int ${CMAKE_MATCH_1} = ([0-9]+)" found "${standardSource}")
    set(id "")
    foreach(name IN LISTS family_keys)
        if(family_${name} EQUAL CMAKE_MATCH_1)
            set(id ${name})
        endif()
    endforeach()
    # The calls on the parameter run up to the next one's creation.
    string(FIND "${standardSource}" "${create}" from)
    string(SUBSTRING "${standardSource}" ${from} -1 calls)
    string(LENGTH "${create}" length)
    string(SUBSTRING "${calls}" ${length} -1 calls)
    string(FIND "${calls}" "factory.Create" next)
    string(SUBSTRING "${calls}" 0 ${next} calls)
    string(REGEX MATCH "SetLabel\\(L\"([A-Za-z0-9_]+)\"\\)" found "${calls}")
    set(parameter_${id}_label ${CMAKE_MATCH_1})
    string(REGEX MATCH "SetHelp\\(L\"([A-Za-z0-9_]+)\"\\)" found "${calls}")
    set(parameter_${id}_help ${CMAKE_MATCH_1})
    if(NOT id OR NOT parameter_${id}_label)
        message(FATAL_ERROR "Initializers.cpp: cannot read the standard parameter ${create}")
    endif()
    if(calls MATCHES "SetHandling\\(HandlingRead\\)")
        set(parameter_${id}_readOnly TRUE)
    endif()
    set(parameter_${id}_known TRUE)
endforeach()

read_pairs(dtm_server/DTMSpecific/ParameterTable.cpp "constexpr UnitRelation relations\\[\\] ="
           "{([A-Za-z0-9]+), ([A-Za-z0-9]+), true}" unitFrom)

# The methods: label and help keys by name.
read_source(dtm_server/DTMSpecific/MethodInitializer.cpp methodSource)
table_body("${methodSource}" "constexpr MethodRow methods\\[\\] =" MethodInitializer.cpp methods)
string(REGEX MATCHALL "{method::[A-Za-z]+, L\"[a-z0-9_]+\", [A-Za-z]+, L\"[^\"]*\", (L\"[^\"]*\"|nullptr)" methods
       "${methods}")
foreach(method IN LISTS methods)
    string(REGEX MATCH "L\"([a-z0-9_]+)\", [A-Za-z]+, L\"([^\"]*)\", (L\"([^\"]*)\"|nullptr)" found "${method}")
    set(method_${CMAKE_MATCH_1}_label "${CMAKE_MATCH_2}")
    set(method_${CMAKE_MATCH_1}_help "${CMAKE_MATCH_4}")
    set(method_${CMAKE_MATCH_1}_known TRUE)
endforeach()

# The context id of each menu id.
read_pairs(dtm_server/core/DTMCoreDeviceModel.cpp "constexpr MenuHelp menuHelp\\[\\] =" "{([0-9]+), ([0-9]+)}" context)

# The menus: numeric ids, the records of each view, and the online tree in its order.
read_pairs(dtm_server/DTMSpecific/MenuInitializer.h "enum MenuId : std::int32_t" "([A-Za-z]+) = ([0-9]+)" menuNumber)
read_source(dtm_server/DTMSpecific/MenuInitializer.cpp menuSource)
string(REGEX MATCHALL "constexpr MenuRecord [A-Za-z]+\\[\\] = {[^${end}]*}${end}" views "${menuSource}")
foreach(view IN LISTS views)
    string(REGEX MATCH "constexpr MenuRecord ([A-Za-z]+)\\[\\]" found "${view}")
    set(viewName ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "(Edit|Show)\\([A-Za-z0-9]+\\)|Run\\(L\"[a-z0-9_]+\"\\)" view_${viewName} "${view}")
endforeach()
table_body("${menuSource}" "constexpr MenuRow onlineMenus\\[\\] =" MenuInitializer.cpp menus)
string(REGEX MATCHALL "{[A-Za-z]+, L\"[^\"]*\", L\"{[A-Za-z0-9_]+}\", [A-Za-z]+, [A-Za-z]+}" menus "${menus}")
if(NOT menus)
    message(FATAL_ERROR "MenuInitializer.cpp: no rows in onlineMenus")
endif()

set(pages "")
foreach(menu IN LISTS menus)
    string(REGEX MATCH "{([A-Za-z]+), L\"[^\"]*: ([a-z0-9_]+)\", L\"{([A-Za-z0-9_]+)}\", ([A-Za-z]+), ([A-Za-z]+)}" found
                 "${menu}")
    if(NOT found OR NOT DEFINED menuNumber_${CMAKE_MATCH_1})
        message(FATAL_ERROR "MenuInitializer.cpp: cannot read the menu row ${menu}")
    endif()
    set(page ${CMAKE_MATCH_1})
    list(APPEND pages ${page})
    set(page_${page}_file "${CMAKE_MATCH_2}.htm")
    text(${CMAKE_MATCH_3} page_${page}_title)
    set(page_${page}_parent ${CMAKE_MATCH_4})
    set(page_${page}_view ${CMAKE_MATCH_5})
    list(APPEND page_${CMAKE_MATCH_4}_children ${page})
    set(number ${menuNumber_${page}})
    if(DEFINED context_${number})
        set(page_${page}_context ${context_${number}})
    endif()
endforeach()

foreach(key HELP_TITLE HELP_START_TEXT HELP_PAGES HELP_PARAMETERS HELP_METHODS HELP_COLUMN_PARAMETER HELP_COLUMN_UNIT
            HELP_COLUMN_DESCRIPTION HELP_READ_ONLY HELP_UNIT_OF HELP_NO_ITEMS)
    text(${key} ${key})
endforeach()

function(write_topic file title body)
    file(WRITE ${OUTPUT}/${file}
         "<!DOCTYPE html>\n<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         "<title>${title}</title>\n<link rel=\"stylesheet\" href=\"help.css\">\n</head>\n<body>\n<h1>${title}</h1>\n"
         "${body}</body>\n</html>\n")
endfunction()

# The pages below `parent` that have topics, as links; a page without a topic lends its own.
function(page_links parent out)
    set(links "")
    foreach(child IN LISTS page_${parent}_children)
        if(DEFINED page_${child}_context)
            string(APPEND links "<li><a href=\"${page_${child}_file}\">${page_${child}_title}</a></li>\n")
        else()
            page_links(${child} below)
            string(APPEND links "<li>${page_${child}_title}\n<ul>\n${below}</ul></li>\n")
        endif()
    endforeach()
    set(${out} "${links}" PARENT_SCOPE)
endfunction()

function(parameter_row record out)
    string(REGEX MATCH "^(Edit|Show)\\(([A-Za-z0-9]+)\\)$" found "${record}")
    set(id ${CMAKE_MATCH_2})
    if(NOT parameter_${id}_known)
        message(FATAL_ERROR "ParameterTable.cpp: no row for the parameter ${id} of a menu")
    endif()
    text(${parameter_${id}_label} label)
    # The page shows a field read-only as the layout and the control data say: a record that
    # only shows its parameter (the layout's enabled="0"), or a parameter that the device only
    # reads (the control data's enabled="0", CParameterDescriptionBuilder).
    if(CMAKE_MATCH_1 STREQUAL "Show" OR parameter_${id}_readOnly)
        string(APPEND label " ${HELP_READ_ONLY}")
    endif()
    set(unit "")
    if(DEFINED parameter_${id}_unit)
        text(${parameter_${id}_unit} unit)
    elseif(DEFINED unitFrom_${id})
        text(${parameter_${unitFrom_${id}}_label} from)
        string(REPLACE "%s" "${from}" unit "${HELP_UNIT_OF}")
    endif()
    optional_text("${parameter_${id}_help}" help)
    set(${out} "<tr><td>${label}</td><td>${unit}</td><td>${help}</td></tr>\n" PARENT_SCOPE)
endfunction()

function(method_entry record out)
    string(REGEX MATCH "^Run\\(L\"([a-z0-9_]+)\"\\)$" found "${record}")
    set(name ${CMAKE_MATCH_1})
    if(NOT method_${name}_known)
        message(FATAL_ERROR "MethodInitializer.cpp: no row for the method ${name} of a menu")
    endif()
    text(${method_${name}_label} label)
    optional_text("${method_${name}_help}" help)
    set(${out} "<dt>${label}</dt>\n<dd>${help}</dd>\n" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
file(WRITE ${OUTPUT}/help.css
     "body { font-family: Arial, sans-serif; font-size: 10pt; }\n"
     "table { border-collapse: collapse; }\n"
     "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; text-align: left; vertical-align: top; }\n"
     "dt { font-weight: bold; }\n")

page_links(TreeRoot startLinks)
write_topic(index.htm "${HELP_TITLE}" "<p>${HELP_START_TEXT}</p>\n<h2>${HELP_PAGES}</h2>\n<ul>\n${startLinks}</ul>\n")

set(topicFiles "index.htm")
# A page without a topic of its own asks for context 1, and when that opens nothing the DTM asks
# again for context 0: both open the start topic.
set(aliases "IDH_START=index.htm\nIDH_START_AGAIN=index.htm\n")
set(map "#define IDH_START 1\n#define IDH_START_AGAIN 0\n")
foreach(page IN LISTS pages)
    if(NOT DEFINED page_${page}_context)
        continue()
    endif()
    set(parameters "")
    set(methods "")
    foreach(record IN LISTS view_${page_${page}_view})
        if(record MATCHES "^Run")
            method_entry("${record}" entry)
            string(APPEND methods "${entry}")
        else()
            parameter_row("${record}" entry)
            string(APPEND parameters "${entry}")
        endif()
    endforeach()
    set(body "")
    if(NOT parameters AND NOT methods)
        string(APPEND body "<p>${HELP_NO_ITEMS}</p>\n")
    endif()
    if(parameters)
        string(APPEND body "<h2>${HELP_PARAMETERS}</h2>\n<table>\n<tr><th>${HELP_COLUMN_PARAMETER}</th>"
                           "<th>${HELP_COLUMN_UNIT}</th><th>${HELP_COLUMN_DESCRIPTION}</th></tr>\n${parameters}</table>\n")
    endif()
    if(methods)
        string(APPEND body "<h2>${HELP_METHODS}</h2>\n<dl>\n${methods}</dl>\n")
    endif()
    page_links(${page} links)
    if(links)
        string(APPEND body "<h2>${HELP_PAGES}</h2>\n<ul>\n${links}</ul>\n")
    endif()
    write_topic(${page_${page}_file} "${page_${page}_title}" "${body}")
    list(APPEND topicFiles ${page_${page}_file})
    string(TOUPPER "IDH_${page}" symbol)
    string(APPEND aliases "${symbol}=${page_${page}_file}\n")
    string(APPEND map "#define ${symbol} ${page_${page}_context}\n")
endforeach()

# The contents tree: the start topic, then the navigation tree; a page without a topic is a
# heading over its pages.
function(contents_entries parent out)
    set(entries "")
    foreach(child IN LISTS page_${parent}_children)
        string(REPLACE "\"" "&quot;" name "${page_${child}_title}")
        string(APPEND entries "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"${name}\">")
        if(DEFINED page_${child}_context)
            string(APPEND entries "<param name=\"Local\" value=\"${page_${child}_file}\">")
        endif()
        string(APPEND entries "</object>\n")
        contents_entries(${child} below)
        if(below)
            string(APPEND entries "<ul>\n${below}</ul>\n")
        endif()
    endforeach()
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()
contents_entries(TreeRoot tree)
string(REPLACE "\"" "&quot;" title "${HELP_TITLE}")
file(WRITE ${OUTPUT}/contents.hhc
     "<html>\n<body>\n<ul>\n<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"${title}\">"
     "<param name=\"Local\" value=\"index.htm\"></object>\n</ul>\n<ul>\n${tree}</ul>\n</body>\n</html>\n")

string(REPLACE ";" "\n" files "${topicFiles}")
file(WRITE ${OUTPUT}/Quolan_HART_DTM.hhp
     "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=Quolan_HART_DTM.chm\nContents file=contents.hhc\n"
     "Default topic=index.htm\nLanguage=0x409 English (United States)\nTitle=${HELP_TITLE}\n\n"
     "[FILES]\n${files}\nhelp.css\n\n[ALIAS]\n${aliases}\n[MAP]\n${map}")
