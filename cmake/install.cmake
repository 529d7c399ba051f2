# The installed tree: the programs in bin/, the library archive and its
# public header, a CMake package (find_package(zentra), zentra::iolib), a
# pkg-config file and the manual pages.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(EXPORT zentraTargets NAMESPACE zentra::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zentra)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zentraConfig.cmake.in
    ${PROJECT_BINARY_DIR}/zentraConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zentra)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zentraConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zentraConfig.cmake ${PROJECT_BINARY_DIR}/zentraConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zentra)

# The pkg-config file finds the tree from its own place, so that it stays
# right wherever the tree is installed (cmake --install --prefix DIR).
# Directories given as absolute paths are taken as they are.
file(RELATIVE_PATH IOLIB_PC_PREFIX_FROM_PCFILEDIR /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" IOLIB_PC_PREFIX_FROM_PCFILEDIR "${IOLIB_PC_PREFIX_FROM_PCFILEDIR}")
foreach(kind LIBDIR INCLUDEDIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
        set(IOLIB_PC_${kind} "${CMAKE_INSTALL_${kind}}")
    else()
        set(IOLIB_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
    endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/iolib.pc.in ${PROJECT_BINARY_DIR}/iolib.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/iolib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/man/zentra.1 ${PROJECT_SOURCE_DIR}/man/zentra2.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
