# One static library per layer. Sources are picked up by folder and its subfolders, so a new class is just a
# new file pair. EXCLUDE names subfolders (relative to src/) that form modules of their own.
# UNITY compiles the module's files eight at a time as one unit: they include the same library headers and
# instantiate the same templates, which one unit parses and optimises once (a fifth of the time file by file).
# The names a file keeps to itself (in its unnamed namespace) must then differ from those of the other files of
# its module; the windows' modules, where each file names its own layout constants, are compiled file by file.
function(lorvane_module name)
    cmake_parse_arguments(ARG "UNITY" "" "DEPS;DIRS;EXCLUDE" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
            "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h"
            "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc")
        list(APPEND sources ${dir_sources})
    endforeach()
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    endforeach()
    # Headers are listed too, so automoc finds every Q_OBJECT class.
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.(cpp|qrc)$")
    if(compiled)
        add_library(lorvane_${name} STATIC ${sources})
        target_include_directories(lorvane_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(lorvane_${name} PUBLIC ${ARG_DEPS})
        if(ARG_UNITY AND LORVANE_UNITY)
            set_target_properties(lorvane_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
            # GCC takes an included file for a header, and warns of what a header's types hold from an unnamed
            # namespace (coroutine frames do); each file is still its own unit in meaning.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(lorvane_${name} PRIVATE -Wno-subobject-linkage)
            endif()
        endif()
    else()
        add_library(lorvane_${name} INTERFACE)
        target_include_directories(lorvane_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(lorvane_${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
