# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): makes the debugging package over into
# one that Debian's checker accepts. As CPack makes it, its md5sums name the files by the build folder's absolute
# paths, its files are executable, and it has neither the copyright nor the change log every Debian package
# carries. A debugging package holds nothing but debugging information: as Debian's own ones do, it has them
# through its documentation folder, a link to that of the package it depends on at the same version.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.ddeb$")
        continue()
    endif()
    get_filename_component(name "${package}" NAME)
    string(REGEX REPLACE "_.*" "" package_name "${name}")
    string(REGEX REPLACE "-dbgsym$" "" main_package "${package_name}")
    set(root "${CPACK_TOPLEVEL_DIRECTORY}/debug-package-root")
    file(REMOVE_RECURSE "${root}")
    execute_process(COMMAND dpkg-deb -R "${package}" "${root}" COMMAND_ERROR_IS_FATAL ANY)

    # Debugging information is read, never run.
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
    set(md5sums "")
    set(installed_kib 0)
    foreach(file IN LISTS files)
        file(CHMOD "${root}/${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        file(MD5 "${root}/${file}" sum)
        string(APPEND md5sums "${sum}  ${file}\n")
        file(SIZE "${root}/${file}" bytes)
        math(EXPR installed_kib "${installed_kib} + (${bytes} + 1023) / 1024")
    endforeach()
    file(GLOB_RECURSE folders LIST_DIRECTORIES true "${root}/usr/*")
    foreach(folder IN LISTS folders)
        if(IS_DIRECTORY "${folder}")
            file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    file(MAKE_DIRECTORY "${root}/usr/share/doc")
    file(CREATE_LINK "${main_package}" "${root}/usr/share/doc/${package_name}" SYMBOLIC)
    file(WRITE "${root}/DEBIAN/md5sums" "${md5sums}")
    file(READ "${root}/DEBIAN/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]+" "Installed-Size: ${installed_kib}" control "${control}")
    file(WRITE "${root}/DEBIAN/control" "${control}")
    file(CHMOD "${root}/DEBIAN/md5sums" "${root}/DEBIAN/control" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
        WORLD_READ)

    file(REMOVE "${package}")
    execute_process(COMMAND dpkg-deb --root-owner-group --build "${root}" "${package}" OUTPUT_QUIET
        COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endforeach()
