# A Debian package of what `cmake --install` puts in place: `cpack -G DEB` in the build folder.
# Its library dependencies are read off the program by dpkg-shlibdeps; what the program loads without
# linking it is named by hand below.
set(CPACK_PACKAGE_NAME "lorvane")
set(CPACK_PACKAGE_VENDOR "Lorvane")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Writing assistant in a floating toolbar")
# The extended description as the control file shows it: lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Lorvane sends your text to the Lorvane service, which assesses how likely it
is to be machine-written or rewrites it into drafts, and shows the result in
its own rich-text editor. It lives in a small floating toolbar and the tray,
and answers a global shortcut over the selection of any application.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
# The package's program and modules are stripped, their debugging information moved into a package of its
# own, lorvane-dbgsym, where debuggers find it by their build IDs (CPack strips them as it moves it).
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# CPack's debugging package is made over once it is made, into one Debian's checker accepts (DebugPackage.cmake).
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebugPackage.cmake")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lorvane developers <desktop@lorvane.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lorvane.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text recognition reads these language files at run time; the Qt parts it loads as plug-ins (the X11
# platform, the TLS back end, the JPEG reader) come with the Qt libraries dpkg-shlibdeps already names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tesseract-ocr-eng, tesseract-ocr-ukr")
# The secret service that keeps the sign-in and the workspace's key (any provider of the Secret Service
# interface on the session bus), the windows' typeface, Qt's own texts in the interface languages, and the
# browser opener of sign-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | kwalletmanager | keepassxc, fonts-inter, qt6-translations-l10n, xdg-utils")
include(CPack)
