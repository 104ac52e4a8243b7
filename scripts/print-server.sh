#!/usr/bin/env bash
# A print server of your own, for trying the CUPS command filter on a
# machine without one: a private cupsd in a fresh folder, listening only on
# a local socket there, whose data folder holds the self-test print files of
# resources/selftest/. While it runs, this user's print clients (lpadmin,
# lp, lpstat) reach it through ~/.cups/client.conf, which it writes when
# there is none and removes again when it ends (Ctrl+C or kill). A
# client.conf of your own is left alone: point CUPS_SERVER at the socket
# it names instead.
#   scripts/print-server.sh
set -u
SRC=$(cd "$(dirname "$0")/.." && pwd)
CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
if [ ! -x "$CUPSD" ]; then
    echo "print-server: cupsd is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
# The filters run as user lp when the server starts as root: the folder is
# one lp can read, made afresh for this run.
DIR=$(mktemp -d "${TMPDIR:-/tmp}/brelo-print-server.XXXXXX") || exit 1
chmod 0755 "$DIR"
for sub in root spool cache state tmp log share/data; do mkdir -p "$DIR/$sub"; done
chmod 0755 "$DIR/share" "$DIR/share/data"
# The installed data folder, made of links, with the self-test files added
# as a printer's set-up would install them.
for entry in /usr/share/cups/*; do
    [ "$(basename "$entry")" = data ] || ln -s "$entry" "$DIR/share/$(basename "$entry")"
done
for entry in /usr/share/cups/data/*; do [ -e "$entry" ] && ln -s "$entry" "$DIR/share/data/"; done
for file in "$SRC"/resources/selftest/*.prn; do install -m 0644 "$file" "$DIR/share/data/"; done
SOCKET=$DIR/cups.sock
cat > "$DIR/cups-files.conf" <<EOF
ServerRoot $DIR/root
ServerBin /usr/lib/cups
DataDir $DIR/share
RequestRoot $DIR/spool
CacheDir $DIR/cache
StateDir $DIR/state
TempDir $DIR/tmp
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
Printcap $DIR/printcap
FileDevice Yes
EOF
[ "$(id -u)" = 0 ] && printf 'User lp\nGroup lp\n' >> "$DIR/cups-files.conf"
cat > "$DIR/cupsd.conf" <<EOF
Listen $SOCKET
WebInterface No
Browsing No
<Location />
Order allow,deny
Allow all
</Location>
EOF

CLIENT_CONF=$HOME/.cups/client.conf
WROTE=""
SERVER=""
finish() {
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
    [ -n "$WROTE" ] && rm -f "$CLIENT_CONF"
    rm -rf "$DIR"
}
trap finish EXIT
trap 'exit 0' INT TERM

"$CUPSD" -f -c "$DIR/cupsd.conf" -s "$DIR/cups-files.conf" > "$DIR/log/cupsd.out" 2>&1 &
SERVER=$!
for _ in $(seq 1 150); do
    CUPS_SERVER=$SOCKET lpstat -r 2>/dev/null | grep -q "is running" && break
    kill -0 "$SERVER" 2>/dev/null || break
    sleep 0.1
done
if ! CUPS_SERVER=$SOCKET lpstat -r 2>/dev/null | grep -q "is running"; then
    echo "print-server: cupsd did not start:" >&2
    cat "$DIR/log/cupsd.out" "$DIR/log/error_log" >&2 2>/dev/null
    exit 1
fi
if [ -e "$CLIENT_CONF" ]; then
    echo "print-server: running at $SOCKET; $CLIENT_CONF is yours and stays: use CUPS_SERVER=$SOCKET"
else
    mkdir -p "$HOME/.cups"
    echo "ServerName $SOCKET" > "$CLIENT_CONF"
    WROTE=1
    echo "print-server: running at $SOCKET; the print clients reach it until it ends"
fi
wait "$SERVER"
