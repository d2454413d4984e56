# What `cmake --install BUILD --prefix DIR` puts where, as a Debian library
# is laid out, and the Debian package `cpack -G DEB` makes of it:
#   bin/kvpublic
#   lib/<multiarch>/libkvpublic.so.X.Y.Z, its SONAME link, libkvpublic.so, libkvpublic.a
#   include/kvpublic/kvpublic.h (C), exports.h (the host's functions, C),
#     ExportJob.h and ExportOptions.h (the C++ export job)
#   lib/<multiarch>/pkgconfig/kvpublic.pc
#   lib/<multiarch>/cmake/KvPublic/KvPublicConfig.cmake (target KvPublic::kvpublic)
#   share/man/man1/kvpublic.1, share/doc/kvpublic/
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(KV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kvpublic)

install(TARGETS kvpublic_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kvpublic_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(TARGETS kvpublic_shared LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_ONLY)
install(TARGETS kvpublic_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/src/library/kvpublic/kvpublic.h ${CMAKE_SOURCE_DIR}/src/library/job/ExportJob.h
              ${CMAKE_SOURCE_DIR}/src/library/job/ExportOptions.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kvpublic)
install(FILES ${CMAKE_SOURCE_DIR}/src/library/Exports.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kvpublic
        RENAME exports.h)

# pkg-config: the shared library; a static link also needs the libraries it
# uses (Libs.private, Requires.private).
set(KV_PC_REQUIRES_PRIVATE "sqlite3 cairo pangocairo")
# The prefix as seen from the installed file, so that the tree may be
# installed anywhere (--prefix at install time).
file(RELATIVE_PATH KV_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" KV_PC_PREFIX "${KV_PC_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/kvpublic.pc.in ${CMAKE_BINARY_DIR}/kvpublic.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kvpublic.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The CMake package: find_package(KvPublic) gives the imported target
# KvPublic::kvpublic (the shared library and the headers).
set(KV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KvPublic)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KvPublicConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/KvPublicConfig.cmake INSTALL_DESTINATION ${KV_CMAKE_DIR}
                              PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KvPublicConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KvPublicConfig.cmake ${CMAKE_BINARY_DIR}/KvPublicConfigVersion.cmake
        DESTINATION ${KV_CMAKE_DIR})

install(FILES ${CMAKE_SOURCE_DIR}/docs/kvpublic.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${KV_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${KV_DOC_DIR} FILES_MATCHING PATTERN "*.md")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${KV_DOC_DIR}/examples)

# The Debian package: its dependencies worked out from the libraries the
# program and the library link (dpkg-shlibdeps); the word processor that the
# Word export drives is recommended.
set(CPACK_PACKAGE_NAME kvpublic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KvPublic developers <kvpublic@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "grid export library and command-line exporter")
set(CPACK_PACKAGE_DESCRIPTION
    "Exports a grid of data (an SQLite table or query, or a CSV file) laid out by a layout file to dBASE, Excel, text, HTML, XML, CSV, Word and database files. The kvpublic program and libkvpublic with its C and C++ interfaces.")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
