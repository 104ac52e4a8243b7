// Runs the database commands of the frame: the database management, the
// card edit and the two record searches.
#include "dataviews/ManageDBDlg.h"
#include "dataviews/ModifyCardDlg.h"
#include "dataviews/SearchDlgs.h"
#include "dataviews/ViewHooks.h"

bool RunDatabaseCommand(const DbViewHooks& hooks, int id) {
    switch (id) {
    case 1070: RunManageDB(); return true;
    case 1168: RunEditCard(hooks); return true;
    case 1180:
    case 1182: RunRecordSearch(id); return true;
    default: return false;
    }
}
