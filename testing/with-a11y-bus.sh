#!/bin/sh
# Runs a command as on a desktop where an accessibility client (a screen
# reader) is listening: an AT-SPI accessibility bus beside the session bus,
# and Qt told to serve it. Start it on a session bus of its own, under an X
# server:
#   xvfb-run -a dbus-run-session -- with-a11y-bus.sh <command...>
# The command's exit code is returned; without the bus launcher the command
# runs without it (its tests see no client and skip).
launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ]; then
    exec "$@"
fi
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$@"
rc=$?
kill "$bus" 2>/dev/null
wait "$bus" 2>/dev/null
exit $rc
