# Project-wide compile settings and the few helpers every folder uses.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# Source locations name files relative to the project folder, the same on every build machine.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options(-Wall -Wextra -Werror -Wno-unknown-pragmas -Wno-missing-field-initializers
                    -Wno-cast-function-type $<$<COMPILE_LANGUAGE:CXX>:-Wno-non-virtual-dtor>)
# GCC 12 reports std::variant holding a std::wstring as maybe-uninitialized when it inlines
# deeply (-O3 of the product build): a false positive inside the standard library.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized>)
if(QUOLAN_CHECKED)
    add_compile_options(-fsanitize=undefined -fsanitize-undefined-trap-on-error)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
# The test builds' hand-over points wait when a test asks them to; the product has none.
if(QUOLAN_WIDEN)
    if(NOT QUOLAN_TESTS)
        message(FATAL_ERROR "QUOLAN_WIDEN is for the test builds, which build the tests (QUOLAN_TESTS)")
    endif()
    add_compile_definitions(QUOLAN_WIDEN_WINDOWS)
endif()
# The DLLs live in someone else's process: no runtime DLL of ours may travel with them.
add_link_options(-static -static-libgcc -static-libstdc++)

find_program(QUOLAN_WIDL ${QUOLAN_WIDL_TARGET}-widl REQUIRED)
set(QUOLAN_WINE_IDL_DIR /usr/include/wine/wine/windows)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUOLAN_WINE_TLB_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
else()
    set(QUOLAN_WINE_TLB_DIR /usr/lib/i386-linux-gnu/wine/i386-windows)
    if(NOT EXISTS ${QUOLAN_WINE_TLB_DIR}/stdole2.tlb)
        set(QUOLAN_WINE_TLB_DIR /usr/lib/x86_64-linux-gnu/wine/i386-windows)
    endif()
endif()

# quolan_idl(<target> <file.idl>...): header, interface ids and type library of each file into
# the target's binary folder. The Wine IDL folder stays off the C++ include path on purpose.
# A file may import, and importlib the type library of, any file listed before it; a file
# without a library block gives no type library.
function(quolan_idl target)
    set(outputs)
    foreach(idl IN LISTS ARGN)
        get_filename_component(stem ${idl} NAME_WE)
        get_filename_component(abs ${idl} ABSOLUTE)
        set(dir ${CMAKE_CURRENT_BINARY_DIR})
        set(produced ${dir}/${stem}.h ${dir}/${stem}_i.c)
        file(STRINGS ${abs} has_library REGEX "^[ \t]*library[ \t]")
        if(has_library)
            list(APPEND produced ${dir}/${stem}.tlb)
        endif()
        add_custom_command(
            OUTPUT ${produced}
            COMMAND ${QUOLAN_WIDL} -I${QUOLAN_WINE_IDL_DIR} -I${CMAKE_CURRENT_SOURCE_DIR}
                    -L${QUOLAN_WINE_TLB_DIR} -L${dir} -h -H ${dir}/${stem}.h -u -U ${dir}/${stem}_i.c -t -T ${dir}/${stem}.tlb ${abs}
            DEPENDS ${abs} ${outputs}
            COMMENT "widl ${stem}.idl")
        list(APPEND outputs ${produced})
    endforeach()
    add_custom_target(${target}_generated DEPENDS ${outputs})
    set(${target}_OUTPUTS ${outputs} PARENT_SCOPE)
endfunction()

# quolan_dll(<target> DEF <file.def> SOURCES ... LIBS ...): an in-process COM server with
# undecorated exports (the .def file) and no import beyond Windows' own DLLs.
# quolan_version_resource(<target> <file name without .dll> <description>): every shipped DLL
# carries a version resource, so that installers and the frame's catalogue can tell one build
# from another.
function(quolan_version_resource target name description)
    set(QUOLAN_VERSION_NAME ${name})
    set(QUOLAN_VERSION_FILE ${name}.dll)
    set(QUOLAN_VERSION_DESCRIPTION ${description})
    set(version_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}.version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${version_rc} @ONLY)
    target_sources(${target} PRIVATE ${version_rc})
endfunction()

function(quolan_dll target)
    cmake_parse_arguments(A "" "DEF;OUTPUT_NAME;DESCRIPTION" "SOURCES;LIBS" ${ARGN})
    if(NOT A_DESCRIPTION)
        set(A_DESCRIPTION ${A_OUTPUT_NAME})
    endif()
    add_library(${target} SHARED ${A_SOURCES} ${A_DEF})
    quolan_version_resource(${target} ${A_OUTPUT_NAME} "${A_DESCRIPTION}")
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${A_OUTPUT_NAME}
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
    target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# quolan_add_gtest(<name> <program> [ARGS...]): a CTest test that runs a GoogleTest program under
# Wine and judges it by tools/run-gtest: it passes only when the program's summary says that its
# cases ran and it exits 0. A pass expression alone would not do: with one CTest ignores the exit
# code, and a program that a watchdog ends after its summary, or that fails its end, would pass.
function(quolan_add_gtest name program)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tools/run-gtest ${CMAKE_CROSSCOMPILING_EMULATOR} ${program} ${ARGN})
endfunction()

# quolan_test(<target> [OWN_DESKTOP] SOURCES ... LIBS ...): one GoogleTest executable, run whole
# under Wine (a process costs about 0.8 s there, so CTest sees executables, not single cases).
# OWN_DESKTOP runs it on a desktop of its own, which every executable whose tests rely on the
# keyboard focus, the active or foreground window or the mouse capture needs: CTest runs several
# executables at a time, and a window that another one shows takes the foreground from it.
function(quolan_test target)
    cmake_parse_arguments(A "OWN_DESKTOP" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 120)
    endif()
    add_executable(${target} ${A_SOURCES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE quolan_test_main ${A_LIBS})
    quolan_add_gtest(${target} $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES TIMEOUT ${A_TIMEOUT})
    if(A_OWN_DESKTOP)
        # The emulator, tools/wine-exec, starts the executable through this launcher.
        add_dependencies(${target} quolan_own_desktop)
        set_tests_properties(${target} PROPERTIES LABELS own_desktop
                             ENVIRONMENT "QUOLAN_OWN_DESKTOP=$<TARGET_FILE:quolan_own_desktop>")
    endif()
endfunction()
