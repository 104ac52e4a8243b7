#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Plastora from build/bin.
#   ./run.sh [design or project file]
# Without a file the demo project opens: on first run it is copied from
# samples/Demo into ~/Documents/Brelo/Demo (the copy in samples/ is never
# written). When the user's settings hold no printer configuration yet, one
# is written with a virtual printer of each library family.
set -euo pipefail
cd "$(dirname "$0")"
SRC=$(pwd)

./scripts/install-deps.sh
PRESET=${BRELO_PRESET:-default}
cmake --preset "$PRESET" >/dev/null
cmake --build --preset "$PRESET" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target Plastora
BIN="$SRC/build/bin"
[ "$PRESET" = asan ] && BIN="$SRC/build-asan/bin"

# The printer configuration of the virtual printer.
ROOT="${BRELO_ROOT:-${XDG_CONFIG_HOME:-$HOME/.config}/brelo}"
mkdir -p "$ROOT"
if [ ! -f "$ROOT/printers.ini" ]; then
  cat > "$ROOT/printers.ini.tmp" <<'INI'
; Virtual printers of the printer libraries (written by run.sh on first run).
[Printers]
Count=2
[Printer1]
Library=P
Name=BRELO-P Virtual
Id=BRELO-P_VIRTUAL01
DeviceName=BRELO-P Virtual USB
ProductId=0x0300
Modules=0x40,0x60
MagEncoder=0x40
ChipStation=0x60
Card=MIFARE1K
[Printer2]
Library=2
Name=BRELO-S Virtual
Id=BRELO-S_VIRTUAL01
DeviceName=BRELO-S Virtual USB
ProductId=0x0200
INI
  mv "$ROOT/printers.ini.tmp" "$ROOT/printers.ini"
  echo "Wrote the virtual printer configuration $ROOT/printers.ini"
fi

ARGS=("$@")
if [ ${#ARGS[@]} -eq 0 ]; then
  DEMO="$HOME/Documents/Brelo/Demo"
  if [ ! -f "$DEMO/Demo.cbp" ]; then
    mkdir -p "$DEMO"
    cp -n "$SRC/samples/Demo/"Demo.* "$DEMO/"
    chmod u+w "$DEMO/"Demo.*
    echo "Copied the demo project to $DEMO"
  fi
  ARGS=("$DEMO/Demo.cbp")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
No display was found (DISPLAY and WAYLAND_DISPLAY are not set), so Plastora
cannot show its window here. Run it on a virtual display:
  xvfb-run -a -s "-screen 0 1280x1024x24" ./run.sh
or without any display at all (nothing is shown):
  QT_QPA_PLATFORM=offscreen ./run.sh
MSG
  exit 2
fi

exec "$BIN/Plastora" "${ARGS[@]}"
