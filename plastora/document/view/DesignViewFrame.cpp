// The frame of a view that sits in none.
#include "document/view/DesignViewFrame.h"

#include <QMenu>

#include "platform/MessageBox.h"

IDesignViewFrame& NoDesignViewFrame() {
    static NullDesignViewFrame none;
    return none;
}

QMenu* NullDesignViewFrame::DesignContextMenu() { return new QMenu(); }

int NullDesignViewFrame::RunPropertyDialog(CDesignView&) { return brelo::IDCANCEL; }

int NullDesignViewFrame::InputValueDialog(QString&, QString&, bool) { return brelo::IDCANCEL; }
