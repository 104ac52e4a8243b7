# Every outside library the build uses, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport SerialPort Test)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(OpenSSL QUIET COMPONENTS Crypto)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

pkg_check_modules(LIBZIP IMPORTED_TARGET libzip)        # its CMake config is broken on Debian 12
pkg_check_modules(PUGIXML IMPORTED_TARGET pugixml)
pkg_check_modules(EXPAT IMPORTED_TARGET expat)
pkg_check_modules(XLSXWRITER IMPORTED_TARGET xlsxwriter)
pkg_check_modules(FREEXL IMPORTED_TARGET freexl)
pkg_check_modules(LIBMDB IMPORTED_TARGET libmdb)
pkg_check_modules(GLIB IMPORTED_TARGET glib-2.0)
pkg_check_modules(PCSC IMPORTED_TARGET libpcsclite)
pkg_check_modules(GSF IMPORTED_TARGET libgsf-1)
pkg_check_modules(OPENJP2 IMPORTED_TARGET libopenjp2)

# zint ships no CMake config on Debian 12.
find_path(ZINT_INCLUDE_DIR zint.h)
find_library(ZINT_LIBRARY zint)
if(ZINT_INCLUDE_DIR AND ZINT_LIBRARY)
  add_library(Brelo::zint UNKNOWN IMPORTED)
  set_target_properties(Brelo::zint PROPERTIES IMPORTED_LOCATION ${ZINT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})
endif()

# OpenCV's split -dev packages ship no CMake config: find by hand.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
foreach(m core imgproc imgcodecs)
  find_library(OPENCV_${m}_LIBRARY opencv_${m})
endforeach()
if(OPENCV_INCLUDE_DIR AND OPENCV_core_LIBRARY)
  add_library(Brelo::opencv INTERFACE IMPORTED)
  set_target_properties(Brelo::opencv PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${OPENCV_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "${OPENCV_imgcodecs_LIBRARY};${OPENCV_imgproc_LIBRARY};${OPENCV_core_LIBRARY}")
endif()

find_library(GIF_LIBRARY gif)
find_library(CUPS_LIBRARY cups)
find_path(CUPS_INCLUDE_DIR cups/cups.h)

find_program(SQLITE3_CLI sqlite3)
find_program(ZXING_READER ZXingReader)
find_program(PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
