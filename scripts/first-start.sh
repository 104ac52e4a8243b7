#!/usr/bin/env bash
# Writes what a user's first start needs, each part only when it is missing
# (nothing a user changed is overwritten):
#   - $BRELO_ROOT/printers.ini (default ~/.config/brelo): a virtual printer of
#     each library family, their printer queues, and the folder where printed
#     cards go (~/Documents/Brelo/Cards);
#   - $BRELO_ROOT/modules.ini: one stand-in printer module of every kind the
#     module test program serves, for build/bin/BreloModules (COM11-COM15);
#   - ~/Documents/Brelo/Demo: a copy of the demo project built in <demo folder>.
#   scripts/first-start.sh <demo folder>
# run.sh calls it before it starts Plastora; the first-start test calls it
# the same way on an empty home folder.
set -euo pipefail
DEMO_SRC=${1:?usage: first-start.sh <demo folder>}

ROOT="${BRELO_ROOT:-${XDG_CONFIG_HOME:-$HOME/.config}/brelo}"
CARDS="$HOME/Documents/Brelo/Cards"
mkdir -p "$ROOT"
# The file an earlier run.sh wrote, left as it was, printed nowhere and named
# its BRELO-P as another model: it is replaced. A file anyone changed stays.
OLD_FIRST_START=1dcc2c6d8f4c31c90b90b37c387d6d52f6b95033b9207e7e6148b6923340ede7
if [ -f "$ROOT/printers.ini" ] &&
   [ "$(sha256sum < "$ROOT/printers.ini" | cut -d' ' -f1)" = "$OLD_FIRST_START" ]; then
  rm "$ROOT/printers.ini"
fi
cat > "$ROOT/printers.ini.new" <<INI
; Virtual printers of the printer libraries (written on first start).
; Every key is described in the README.
[Printers]
Count=2
Output=$CARDS
[Printer1]
Library=P
Name=BRELO-P Virtual
Id=BRELO-P_VIRTUAL01
DeviceName=BRELO-P Virtual USB
ProductId=0x1200
Mode=1
Version=1.3.0
Modules=0x10,0x40,0x60,0x70
MagEncoder=0x40
ChipStation=0x60
ICReader1=BRELO-P Virtual Contact
RFReader1=BRELO-P Virtual Contactless
; The flipper carries the bar-code scanner (status bit 21) and reads these.
ModuleStatus=0x60:0x200000
ScanTop=BRELO-0001|Demo Card
Card=MIFARE1K
; A full ribbon prints 250 panels.
RibbonCapacity=250
Queue=BRELO-P Virtual
PrintTime=1500
[Printer2]
Library=2
Name=BRELO-S Virtual
Id=BRELO-S_VIRTUAL01
DeviceName=BRELO-S Virtual USB
ProductId=0x0500
Mode=1
Version=1.3.0
Card=MIFARE1K
; Status word 0 bits 14 and 15: the printer has its flipper (prints both sides).
ModuleStatus=0:0xC000
RibbonCapacity=250
Queue=BRELO-S Virtual
PrintTime=1500
; The printer queues of the family driver, one for each virtual printer.
[Spooler]
Count=2
[Queue1]
Name=BRELO-P Virtual
Type=6
Port=USB001
Driver=Vantro BRELO-P Card Printer
Attributes=0x4
[Queue2]
Name=BRELO-S Virtual
Type=5
Port=USB002
Driver=Vantro BRELO-N Card Printer
INI
# The file the previous first start wrote (the same without the drivers'
# names, the ribbon counters and the contact-chip reader), left as it was,
# is replaced too.
ADDED='^(Driver=|RibbonCapacity=|ICReader1=|; A full ribbon prints )'
if [ -f "$ROOT/printers.ini" ] &&
   cmp -s "$ROOT/printers.ini" <(grep -Ev "$ADDED" "$ROOT/printers.ini.new"); then
  rm "$ROOT/printers.ini"
fi
if [ ! -f "$ROOT/printers.ini" ]; then
  mv "$ROOT/printers.ini.new" "$ROOT/printers.ini"
  echo "Wrote the virtual printer configuration $ROOT/printers.ini"
else
  rm "$ROOT/printers.ini.new"
fi
mkdir -p "$CARDS"

# The stand-in modules BreloModules starts (while it runs, Pendor finds them).
if [ ! -f "$ROOT/modules.ini" ]; then
  cat > "$ROOT/modules.ini.tmp" <<'INI'
; Stand-in printer modules for build/bin/BreloModules (written on first
; start). Every key is described in the README. Status: the module's status
; reply, 10 bytes (the first four a big-endian word of its sensor bits).
[Input hopper]
Type=1
Port=11
Version=IH V1.02
Serial=IH00000000000001
; Cards are loaded: the hopper can eject one.
CardIn=1
Status=28 00 00 02 00 00 00 01 00 00
[Multi-input hopper]
Type=2
Port=12
Version=MH V1.01
Serial=MH00000000000001
Status=08 20 00 74 00 00 00 00 00 00
Hopper1=30 01 00 00 00 00 00 00 00 00
Hopper2=20 01 00 00 00 00 00 00 00 00
Hopper3=20 01 00 00 00 00 00 00 00 00
[Laminator]
Type=5
Port=13
Version=LM V1.03
Serial=LM00000000000001
LcdTitle=BRELO LAMINATOR
LaminInfo=A LAMINATOR
Status=A1 20 00 21 00 00 00 00 00 00
[Flipper]
Type=6
Port=14
Version=FL V1.02
Serial=FL00000000000001
; Status bit 21: the flipper's board with the bar-code scanner; no card inside.
Status=00 20 00 00 00 00 00 00 00 00
[Output hopper]
Type=7
Port=15
Version=OH V1.02
Serial=OH00000000000001
Status=20 00 00 02 00 00 00 00 00 00
INI
  mv "$ROOT/modules.ini.tmp" "$ROOT/modules.ini"
  echo "Wrote the stand-in module configuration $ROOT/modules.ini"
fi

DEMO="$HOME/Documents/Brelo/Demo"
if [ ! -f "$DEMO/Demo.cbp" ]; then
  mkdir -p "$DEMO"
  cp -n "$DEMO_SRC/"Demo.* "$DEMO/"
  chmod u+w "$DEMO/"Demo.*
  echo "Copied the demo project to $DEMO"
fi
