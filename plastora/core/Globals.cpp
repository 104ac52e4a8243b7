#include "core/Globals.h"

CBreloCommander g_BreloCommander;
CBreloComm2Commander g_BreloComm2Commander;
