# One static library per layer. Sources are picked up by folder and its subfolders, so a new class is just a
# new file pair. EXCLUDE names subfolders (relative to src/) that form modules of their own.
function(lorvane_module name)
    cmake_parse_arguments(ARG "" "" "DEPS;DIRS;EXCLUDE" ${ARGN})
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
    else()
        add_library(lorvane_${name} INTERFACE)
        target_include_directories(lorvane_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(lorvane_${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
