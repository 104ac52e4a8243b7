/*
 * Runs the database dialog for a command id and returns false for ids that belong elsewhere.
 */
#include "database/views/ManageDBDlg.h"
#include "database/views/ModifyCardDlg.h"
#include "database/views/SearchDlgs.h"
#include "database/views/ViewHooks.h"

bool RunDatabaseCommand(int id) {
    switch (id) {
    case 1070: RunManageDB(); return true;
    case 1168: RunEditCard(); return true;
    case 1180:
    case 1182: RunRecordSearch(id); return true;
    default: return false;
    }
}
