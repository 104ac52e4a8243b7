#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git python3
  # UI framework
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  # data
  libsqlite3-dev sqlite3 libzip-dev libpugixml-dev libexpat1-dev libxlsxwriter-dev libfreexl-dev libgsf-1-dev
  mdbtools mdbtools-dev libglib2.0-dev
  # imaging, barcodes, fonts
  libzint-dev zint libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  libdeflate-dev libgif-dev libopenjp2-7-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation
  fonts-nanum
  libssl-dev
  # smart cards, printing
  pcscd libpcsclite-dev vsmartcard-vpcd python3-virtualsmartcard python3-pycryptodome
  libcups2-dev cups cups-client cups-filters
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev zxing-cpp-tools python3-openpyxl python3-xlwt python3-xlrd
  # Gnumeric's ssconvert: .xls fixtures whose formula cells keep their results
  gnumeric
  imagemagick
  # the style check of the lines a change touches (scripts/check-format.sh)
  clang-format
  # load beside the screen and timing tests, to see them hold on a busy machine
  stress-ng
  # an accessibility bus, as a screen reader has it, for the import window tests
  at-spi2-core dbus-daemon
  # the fuzz preset: clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer for its reports
  clang libclang-rt-dev llvm
  # USB arrivals and removals; window screenshots under a virtual X server
  libudev-dev xvfb xauth
  # the end-to-end tests drive the program with keys and clicks; window
  # tests also run under a plain window manager
  xdotool openbox x11-utils
  # screen captures taken from outside the program (xwd -root), and a
  # notification area for the tray icon tests and the README's commands
  x11-apps trayer
  # the mouse-click hook library watches the X pointer
  libx11-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
