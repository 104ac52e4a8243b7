#include "PendingPages.h"

namespace travik {

namespace {
brelo::DialogTemplate EmptyTemplate(int id) {
    brelo::DialogTemplate t;
    t.id = id;
    t.cx = 473;
    t.cy = 241;
    return t;
}
}  // namespace

CSubDlgEmpty::CSubDlgEmpty(CTravikDlg* owner, int pageId, const QString& title)
    : CSubDlgBase(EmptyTemplate(pageId), owner, pageId, title) {}

CSubDlgEmpty::~CSubDlgEmpty() { DestroyHandle(); }

}  // namespace travik
