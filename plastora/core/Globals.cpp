// The two printer-library binders the whole program shares, defined once
// here; the main frame loads and unloads them.
#include "core/Globals.h"

CBreloCommander g_BreloCommander;
CBreloComm2Commander g_BreloComm2Commander;
