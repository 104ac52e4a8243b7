// Installs the program's record dialogs for the backstage's database page.
#pragma once
#include "shell/DataDialogs.h"

void InstallProgramDataDialogs();
