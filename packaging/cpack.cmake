# The Debian package, made by `cpack -G DEB` in the build directory (or the `package` target).
# Included from the top-level CMakeLists.txt.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Pennick)
set(CPACK_PACKAGE_CONTACT "Pennick <dravel@pennick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small, fast reference viewer")
set(CPACK_PACKAGE_INSTALL_DIRECTORY dravel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pennick <dravel@pennick.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://pennick.example/dravel/)
# The summary above becomes the first line of the package description, this text the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Dravel shows a reference list as a tree of categories and functions; selecting a
function shows its call form and description. It can search the tree, copy a call
form and reload the list after it was edited. The bundled list is a quick reference
of the C standard library.")
# dpkg-shlibdeps works out the Qt 6 libraries (and the rest) the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
