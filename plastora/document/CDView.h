// The design view as the design document sees it: the active view's side
// and background-editing state, and the properties new elements take from
// the view. The view is built in its own layer and registers itself as the
// active view.
#pragma once
#include <QString>
#include <functional>

// The design view's state that the document reads and writes.
class CDView {
public:
    virtual ~CDView() = default;

    // The active design view of the frame, or null.
    static CDView* GetActiveViewOfFrame();
    static void SetActiveViewOfFrame(CDView* view);

    int GetCurrentSide() const { return m_currentSide; }
    // Background-picture editing of one side.
    int GetFrameValue(int side) const;
    // True while side 0 or side 1 is in background editing.
    bool IsBackgroundEditMode() const;
    virtual void SetBackgroundEdit(int side, int on);
    int GetSideBackground(int side) const;
    void SetSideBackground(int side, int on);
    // Runs a view command; 1313 toggles background editing of the current side.
    virtual void OnCommand(int id);
    // Rebinds the view to the loaded design and its printer.
    virtual void OnInitialUpdate() {}

    int m_currentSide = 0;
    int m_backgroundEdit[4] = {0, 0, 0, 0};
    int m_backgroundShown[4] = {0, 0, 0, 0};
};

#include "model/CGBase.h"
#include "model/CWObj.h"

// Properties new elements take from the view (line, background, text):
// a solid black line one dot wide over a light blue fill, so a new shape
// shows at once; "Set as Default" replaces them from an element.
struct ViewElementDefaults {
    PenRecord pen{0, 1, 0};
    FillRecord fill{1, 0x00FFD9C7, 0};
    TextPropsRecord text;
};
ViewElementDefaults& GetViewElementDefaults();
