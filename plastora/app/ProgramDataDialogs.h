// Installs the program's record dialogs for the backstage's database page,
// and what the program serves of the project database object's needs.
#pragma once
#include "shell/DataDialogs.h"
#include "shell/FrameDatabaseUser.h"

// The frame's part and, of the rooms above the shell, the print dialogs and
// the offer to convert an older project's Access card database.
class ProgramDatabaseUser : public FrameDatabaseUser {
public:
    void ClosePrintDialogs() override;
    int OfferAccessConversion() override;
};

void InstallProgramDataDialogs();
