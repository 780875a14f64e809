# Included from tests/CMakeLists.txt: the desktop entry, the AppStream metainfo, the installed
# layout and the Debian package, each a test labelled "packaging".
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_work ${CMAKE_CURRENT_BINARY_DIR}/packaging)

add_test(NAME packaging.desktop_entry
    COMMAND desktop-file-validate ${packaging_dir}/example.pennick.Dravel.desktop)
# Strict: any warning or info fails, but for the one about the id, whose reverse domain
# (pennick.example) has a top-level name that is reserved rather than a known one.
add_test(NAME packaging.metainfo
    COMMAND appstreamcli validate --no-net --strict --override=cid-maybe-not-rdns=pedantic
            ${CMAKE_BINARY_DIR}/packaging/example.pennick.Dravel.metainfo.xml)
add_test(NAME packaging.install
    COMMAND ${packaging_dir}/check-install.sh ${CMAKE_BINARY_DIR} ${packaging_work}/install)
add_test(NAME packaging.deb
    COMMAND ${packaging_dir}/check-deb.sh ${CMAKE_BINARY_DIR} ${packaging_work}/deb
            ${PROJECT_VERSION} ${DRAVEL_HARDENING})
# The README's order and the manual page's sections.
add_test(NAME packaging.docs
    COMMAND ${packaging_dir}/check-docs.sh ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
            ${CMAKE_BINARY_DIR}/packaging/doc/dravel.1)
# A packager's plain configure.
add_test(NAME packaging.configure
    COMMAND ${packaging_dir}/check-configure.sh ${packaging_work}/configure)
# The Debian source package of the last commit (uncommitted changes are not in it), built twice;
# it builds with every core, so it runs alone.
add_test(NAME packaging.source_package
    COMMAND ${packaging_dir}/check-source-package.sh ${packaging_work}/source-package ${PROJECT_VERSION})
set_tests_properties(packaging.source_package PROPERTIES RUN_SERIAL ON SKIP_RETURN_CODE 77)
set_tests_properties(packaging.desktop_entry packaging.metainfo packaging.install packaging.deb
                     packaging.docs packaging.configure packaging.source_package
    PROPERTIES LABELS packaging)
string(REPLACE ";" " " icon_sizes "${DRAVEL_ICON_SIZES}")
set_tests_properties(packaging.install packaging.deb PROPERTIES ENVIRONMENT "DRAVEL_ICON_SIZES=${icon_sizes}")
