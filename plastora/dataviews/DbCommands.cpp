// Runs the database commands of the frame: the database management, the
// card edit and the two record searches.
#include "core/CommandIds.h"

#include "dataviews/ManageDBDlg.h"
#include "dataviews/ModifyCardDlg.h"
#include "dataviews/SearchDlgs.h"
#include "dataviews/ViewHooks.h"

bool RunDatabaseCommand(const DbViewHooks& hooks, int id) {
    switch (id) {
    case ID_MANAGE_DATABASE: RunManageDB(); return true;
    case ID_EDIT_RECORD: RunEditCard(hooks); return true;
    case ID_GO_TO_RECORD:
    case ID_FIND_RECORD_TEXT: RunRecordSearch(id); return true;
    default: return false;
    }
}
