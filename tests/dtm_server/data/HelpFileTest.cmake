# cmake -DHELP=<Quolan_HART_DTM.chm> -DTEXTS=<texts folder> -DCHMLS=<chmls> -DWORK=<folder> -P HelpFileTest.cmake
#
# Reads the compiled help file back as HTML Help would: the context map must send every context
# id that the DTM binds to its menus to a topic inside the file, and each topic must show its
# page's name, the labels of the page's parameters and methods, in the English of the texts files,
# with "(shown only)" beside exactly the fields that the page shows read-only. A page without a
# topic of its own asks for context 1, then 0: both open the start topic.

# Context id, the page's label key, then the label keys of the parameters that the page shows
# (followed by "!" where the page shows the field read-only: greyed, as the page is seen online)
# and, marked "method:", of the methods that it starts.
set(pages
    "0|HELP_TITLE"
    "1|HELP_TITLE"
    "100|online_root_menu_Label"
    "101|process_variables_root_menu_Label|sensor_value_Label!|input_percent_range_Label!|analog_value_Label!|sensor2_value_Label!|input_lower_value_Label!|input_upper_value_Label!"
    "103|basic_setup_Label|input_lower_value_Label|input_upper_value_Label|sensor_upper_limit_Label!|sensor_damping_value_Label|input_transfer_function_Label"
    "104|press_temp_sensors_page_Label|sensor_value_Label!|sensor_units_Label|sensor_upper_limit_Label!|sensor2_value_Label!|sensor2_units_Label"
    "105|signal_conditioning_Label|input_lower_value_Label|input_upper_value_Label|sensor_upper_limit_Label!|sensor_damping_value_Label|input_transfer_function_Label|cutoff_mode_Label!|dropout_point_Label|height_Label|input_percent_range_Label!|method:cutoff_mode_method_Label|method:applied_zero_method_Label|method:applied_span_method_Label|method:set_lrv_actual_method_Label"
    "106|output_conditioning_Label|analog_value_Label!|out_lower_limit_Label|out_upper_limit_Label|analog_alarm_code_Label!|method:loop_test_Label"
    "107|diaplay_page_Label|display_type_Label!|input_transfer_function_Label!|eu_lower_value_Label|eu_upper_value_Label|method:display_type_method_Label"
    "108|calibration_Label|method:zero_trim_Label|method:correct_inp_lrv_method_Label|method:correct_inp_urv_method_Label|method:restore_factory_setting_method_Label|method:reset_correct_method_Label|method:dac_trim_Label|method:scaled_dac_trim_Label"
    "109|device_info_Label|manufacturer_id!|device_type_Label!|type_code_Label!|device_id_Label!|STANDARD_HART_TAG_LABEL|date_Label|descriptor_Label|message_Label|sensor_serial_number_Label!|prom_id_Label!|final_assembly_number_Label|software_revision_Label!|request_preambles_Label!"
    "110|review_Label|STANDARD_HART_TAG_LABEL!|prom_id_Label!|analog_alarm_code_Label!|v_device_specific_status_failure_Label!|status_record_failure_Label!|zero_correct1_Label!|zero_correct5_Label!"
    "111|diagnostic_status_page_Label|v_device_specific_status_failure_Label!|v_device_specific_status_function_check_Label!|v_device_specific_status_out_of_spec_Label!|v_device_specific_status_maintenance_request_Label!"
    "112|status_record_page_Label|status_record_failure_Label!|status_record_out_of_specification_Label!|status_record_maintenance_request_Label!|method:clear_status_record_method_Label"
    "113|zero_calibr_log_page_Label|zero_correct1_Label!|zero_correct2_Label!|zero_correct3_Label!|zero_correct4_Label!|zero_correct5_Label!")

set(failures 0)
macro(fail message)
    message(SEND_ERROR "${message}")
    math(EXPR failures "${failures} + 1")
endmacro()

file(GLOB textFiles ${TEXTS}/*.en.xml)
set(texts "")
foreach(textFile IN LISTS textFiles)
    file(READ ${textFile} content)
    string(APPEND texts "${content}")
endforeach()
function(english key out)
    string(REGEX MATCH "<text key=\"${key}\"><locale code=\"en\">([^<]+)</locale>" found "${texts}")
    if(NOT found)
        message(FATAL_ERROR "the texts files hold no English text for ${key}")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

english(HELP_READ_ONLY shownOnly)

# chmls writes the context map beside the help file it reads, as <name>.ali.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${HELP} ${WORK}/help.chm)
execute_process(COMMAND ${CHMLS} extractalias help.chm WORKING_DIRECTORY ${WORK} OUTPUT_QUIET ERROR_QUIET)
file(STRINGS ${WORK}/help.ali aliases)

foreach(page IN LISTS pages)
    string(REPLACE "|" ";" page "${page}")
    list(POP_FRONT page context titleKey)
    set(topic "")
    foreach(alias IN LISTS aliases)
        if(alias MATCHES "^helpid${context}=(.+)$")
            set(topic ${CMAKE_MATCH_1})
        endif()
    endforeach()
    if(NOT topic)
        fail("context ${context}: no topic in the context map")
        continue()
    endif()
    # A context map whose topic names no file inside the help file opens nothing.
    file(REMOVE ${WORK}/topic.htm)
    execute_process(COMMAND ${CHMLS} extract help.chm ${topic} topic.htm WORKING_DIRECTORY ${WORK} OUTPUT_QUIET ERROR_QUIET)
    if(NOT EXISTS ${WORK}/topic.htm)
        fail("context ${context}: the topic ${topic} is not in the help file")
        continue()
    endif()
    file(READ ${WORK}/topic.htm html)
    english(${titleKey} title)
    if(NOT html MATCHES "<h1>${title}</h1>")
        fail("context ${context}: ${topic} is not headed \"${title}\"")
    endif()
    foreach(key IN LISTS page)
        if(key MATCHES "^method:(.+)$")
            english(${CMAKE_MATCH_1} label)
            set(entry "<dt>${label}</dt>")
        elseif(key MATCHES "^(.+)!$")
            english(${CMAKE_MATCH_1} label)
            set(entry "<td>${label} ${shownOnly}</td>")
        else()
            english(${key} label)
            set(entry "<td>${label}</td>")
        endif()
        string(FIND "${html}" "${entry}" found)
        if(found EQUAL -1)
            fail("context ${context}: ${topic} does not show \"${entry}\" (${key})")
        endif()
    endforeach()
endforeach()

list(LENGTH pages expected)
list(LENGTH aliases mapped)
if(NOT mapped EQUAL expected)
    fail("the context map holds ${mapped} topics, not ${expected}")
endif()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} failures")
endif()
