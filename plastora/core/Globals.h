// The program-wide printer-library binders of Plastora: loaded by the main
// frame while it is created, unloaded when it is destroyed.
#pragma once
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"

extern CBreloCommander g_BreloCommander;
extern CBreloComm2Commander g_BreloComm2Commander;
