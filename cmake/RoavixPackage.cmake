# The Debian package, built by scripts/package with cpack's DEB generator
# from the install rules and the programs already built in this build
# folder: build/roavix_VERSION_ARCH.deb.
#
# The programs go to /usr/bin, roavix-tool-full to /usr/libexec/roavix and
# the files that ship with them to /usr/share/roavix; they find each other
# relative to themselves, so the package works wherever it is unpacked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roavix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "Roavix developers <dev@roavix.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the recordings of a car dash camera")
# The long description below the summary; cpack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Roavix plays the recordings that a car dash camera leaves on its memory
card: the recordings listed by date and time, locked ones apart, playback
with sound at seven speeds from a quarter to four times, the speed, the date
and the position of every second, and the route with a moving marker on a
map. It saves, prints or clears the haze from the picture on screen, and
repairs a recording that a power cut left unfinished.

roavix-tool does the same for scripts, with JSON, GPX and CSV output.")
# The shared libraries' packages come from dpkg-shlibdeps; the map page's
# Leaflet is a script, which it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjs-leaflet")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
