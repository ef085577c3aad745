# The few kinds of target that the project has. A target takes every source file in and below its folder.

set(KESTROVE_QML_DIR ${PROJECT_BINARY_DIR}/qml)

# kestrove_add_pch(<target> <header in cmake/>...): a precompiled header for other targets to reuse.
function(kestrove_add_pch target)
    file(CONFIGURE OUTPUT ${target}.cpp CONTENT "")
    add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
    target_link_libraries(${target} PRIVATE Qt6::Gui Qt6::Network Qt6::Qml QCoro6::Coro)

    # The compiled header holds absolute paths. So it is never cached, and ccache knows it by what went into it.
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "")
    set(identity "${Qt6_VERSION} ${QCoro6_VERSION} ${nlohmann_json_VERSION} ${GTest_VERSION}")
    foreach(header IN LISTS ARGN)
        target_precompile_headers(${target} PRIVATE <${header}>)
        set(header ${PROJECT_SOURCE_DIR}/cmake/${header})
        file(SHA256 ${header} hash)
        string(APPEND identity " ${hash}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    endforeach()
    file(CONFIGURE OUTPUT CMakeFiles/${target}.dir/cmake_pch.hxx.pch.sum CONTENT "${identity}")
endfunction()
include_directories(cmake)
kestrove_add_pch(kestrove_pch Pch.h)

# kestrove_add_folders(<parent> <name>...): add_subdirectory for each name that has a CMakeLists.txt, in order.
function(kestrove_add_folders parent)
    file(GLOB present CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${parent} ${parent}/*/CMakeLists.txt)
    foreach(name IN LISTS ARGN)
        if(${name}/CMakeLists.txt IN_LIST present)
            add_subdirectory(${parent}/${name})
        endif()
    endforeach()
endfunction()

# kestrove_add_library(<name> [QML_URI <uri>] [PUBLIC <library>...] [PRIVATE <library>...])
#
# The static library kestrove_<name>, also known as kestrove::<name>. With QML_URI it is a QML module as well, made
# of the folder's .qml files and QML_ELEMENT classes.
function(kestrove_add_library name)
    cmake_parse_arguments(arg "" "QML_URI" "PUBLIC;PRIVATE" ${ARGN})
    set(target kestrove_${name})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")

    add_library(${target} STATIC ${sources})
    add_library(kestrove::${name} ALIAS ${target})
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOGEN_ORIGIN_DEPENDS OFF LINKER_LANGUAGE CXX)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC Qt6::Core ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    target_precompile_headers(${target} REUSE_FROM kestrove_pch)

    # CMake 3.25 does not run moc again when a header is new to the folder.
    if(NOT sources STREQUAL ${target}_MOC_SOURCES)
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
        set(${target}_MOC_SOURCES "${sources}" CACHE INTERNAL "")
    endif()

    if(arg_QML_URI)
        _kestrove_add_qml_module(${target} ${arg_QML_URI} "${sources}")
    endif()
endfunction()

function(_kestrove_add_qml_module target uri sources)
    file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.qml)
    foreach(file IN LISTS qml_files)
        # A module is flat, whatever sub-folders its sources have.
        cmake_path(GET file FILENAME alias)
        set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${alias})
        file(STRINGS ${file} singleton REGEX "^pragma Singleton" LIMIT_COUNT 1)
        if(singleton)
            set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
        endif()
    endforeach()

    # Qt's generated type registration includes headers by their bare names.
    list(TRANSFORM sources REPLACE "/[^/]*$" "")
    list(REMOVE_DUPLICATES sources)
    target_include_directories(${target} PRIVATE ${sources})
    target_link_libraries(${target} PUBLIC Qt6::Quick)

    # The modules that this one links to, for qmllint to find its types' bases in.
    set(modules QtQuick)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    list(FILTER libraries INCLUDE REGEX "^kestrove::")
    foreach(library IN LISTS libraries)
        get_target_property(module ${library} QT_QML_MODULE_URI)
        if(module)
            list(APPEND modules ${module})
        endif()
    endforeach()

    string(REPLACE "." "/" folder ${uri})
    qt_add_qml_module(${target}
        URI ${uri} VERSION 1.0 RESOURCE_PREFIX /qt/qml OUTPUT_DIRECTORY ${KESTROVE_QML_DIR}/${folder}
        IMPORT_PATH ${KESTROVE_QML_DIR} DEPENDENCIES ${modules} NO_CACHEGEN QML_FILES ${qml_files})
    target_precompile_headers(${target}plugin REUSE_FROM kestrove_pch)
    target_link_libraries(${target} INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${target}plugin>)
endfunction()

# kestrove_add_program(<target> <source> <library>...)
function(kestrove_add_program target source)
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARGN})
    target_precompile_headers(${target} REUSE_FROM kestrove_pch)
endfunction()

# kestrove_add_tests(<name> <library>...): the program <name>_tests, whose tests carry the CTest label <name>.
function(kestrove_add_tests name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE kestrove_test_support ${ARGN})
    target_precompile_headers(${name}_tests REUSE_FROM kestrove_test_pch)
    gtest_discover_tests(${name}_tests TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         NO_PRETTY_VALUES PROPERTIES LABELS ${name} TIMEOUT 300)
endfunction()

# kestrove_add_fuzzer(<name> <source> <library>...): the libFuzzer program fuzz_<name>. Other presets only compile
# the source, so that it cannot fall behind the code.
function(kestrove_add_fuzzer name source)
    if(KESTROVE_FUZZING)
        kestrove_add_program(fuzz_${name} ${source} ${ARGN} -fsanitize=fuzzer)
    else()
        add_library(fuzz_${name} OBJECT ${source})
        target_link_libraries(fuzz_${name} PRIVATE ${ARGN})
        target_precompile_headers(fuzz_${name} REUSE_FROM kestrove_pch)
    endif()
endfunction()
