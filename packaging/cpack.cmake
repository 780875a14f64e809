# The Debian package, made by `cpack -G DEB` in the build directory (or the `package` target).
# Included from the top-level CMakeLists.txt.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${DRAVEL_ORGANIZATION})
set(CPACK_PACKAGE_CONTACT "${DRAVEL_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small, fast reference viewer")
set(CPACK_PACKAGE_INSTALL_DIRECTORY dravel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# /etc/dravel/ lies outside the prefix, so the package is staged with DESTDIR, which installs
# into CPACK_INSTALL_PREFIX.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
# Everything but the data file as `cmake --install` lays it out; the data file the Debian way,
# as a conffile with a link beside the program (see app/CMakeLists.txt).
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Dravel;Unspecified;/"
    "${CMAKE_BINARY_DIR};Dravel;DebianDataFile;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DRAVEL_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DRAVEL_HOMEPAGE})
# The summary above becomes the first line of the package description, this text the rest;
# Debian wants its lines within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Dravel shows a reference list as a tree of categories and functions;
selecting a function shows its call form and description. It can search
the tree, copy a call form and reload the list after it was edited. The
bundled list is a quick reference of the C standard library.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles)
# The control files get Debian's modes whatever the source file's mode (the builder's umask).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps works out the Qt 6 libraries (and the rest) the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Two packages of one commit are the same bytes, whoever makes them: every time stamp in the
# package is SOURCE_DATE_EPOCH, which cpack takes from the environment or, when it is not set
# there, from the source (packaging/cpack-time.cmake), and the modes of the ar archive's members
# are set after the umask chose them (packaging/cpack-finish.cmake). That script also gives the
# package dpkg's Installed-Size, and the programs lose the sections that dh_strip removes
# (packaging/cpack-sections.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-time.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack-sections.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack-finish.cmake)
set(CPACK_DRAVEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_DRAVEL_OBJCOPY ${CMAKE_OBJCOPY})

include(CPack)
