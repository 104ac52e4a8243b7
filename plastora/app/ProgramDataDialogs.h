// The program's record dialogs for the backstage's database page, and what
// the program serves of the project database object's needs.
#pragma once
#include <memory>

#include "shell/DataDialogs.h"
#include "shell/FrameDatabaseUser.h"

struct DbViewHooks;

// The frame's part and, of the rooms above the shell, the print dialogs and
// the offer to convert an older project's Access card database.
class ProgramDatabaseUser : public FrameDatabaseUser {
public:
    using FrameDatabaseUser::FrameDatabaseUser;
    void ClosePrintDialogs() override;
    int OfferAccessConversion() override;
};

// The record dialogs of the backstage and the record commands, each over
// `frame`; the add-card dialog asks `hooks` of the program.
std::unique_ptr<IDataDialogs> MakeProgramDataDialogs(CMainFrame& frame, const DbViewHooks& hooks);
