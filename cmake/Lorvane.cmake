# Compiles `target` as unity units when LORVANE_UNITY is on: eight of its files at a time as one unit, or BATCH
# files. They include the same library headers and instantiate the same templates, which one unit parses and
# optimises once (a fifth of the time file by file). The files of one unit share one unnamed namespace, so a name a
# file keeps to itself must differ from those of every other file of its target: name a layout constant or a local
# class after what it is in its file (`kPopoverPadding`, not `kPadding`), take what several files share from its one
# home (text sizes from views/brand/palette/TypeScale.h), and write no `using namespace` outside a function, where it
# would reach the files that follow.
function(lorvane_unity target)
    cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
    if(NOT ARG_BATCH)
        set(ARG_BATCH 8)
    endif()
    if(LORVANE_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
        # GCC takes an included file for a header, and warns of what a header's types hold from an unnamed
        # namespace (coroutine frames do); each file is still its own unit in meaning.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# One static library per layer. Sources are picked up by folder and its subfolders, so a new class is just a
# new file pair. EXCLUDE names subfolders (relative to src/) that form modules of their own. UNITY compiles the
# module as unity units (lorvane_unity, above).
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
        if(ARG_UNITY)
            lorvane_unity(lorvane_${name})
        endif()
    else()
        add_library(lorvane_${name} INTERFACE)
        target_include_directories(lorvane_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(lorvane_${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
