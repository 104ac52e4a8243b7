#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Plastora from build/bin.
#   ./run.sh [design or project file]
# Builds the program folder (Plastora, its printer libraries, plug-ins and
# the service programs). Without a file the demo project opens: on first run
# it is copied from build/demo into ~/Documents/Brelo/Demo. When the user's
# settings hold no printer configuration yet, one is written with a virtual
# printer of each library family; printed cards go to ~/Documents/Brelo/Cards.
set -euo pipefail
cd "$(dirname "$0")"
SRC=$(pwd)

./scripts/install-deps.sh
PRESET=${BRELO_PRESET:-default}
cmake --preset "$PRESET" >/dev/null
cmake --build --preset "$PRESET" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target brelo_program_folder
BIN="$SRC/build/bin"
[ "$PRESET" = asan ] && BIN="$SRC/build-asan/bin"

# First start: the virtual printers' configuration and the demo project,
# each only when missing (scripts/first-start.sh; the README names the keys).
./scripts/first-start.sh "$(dirname "$BIN")/demo"

ARGS=("$@")
if [ ${#ARGS[@]} -eq 0 ]; then
  ARGS=("$HOME/Documents/Brelo/Demo/Demo.cbp")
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
