// The property grid's Qt view: a two-column tree (caption, value) over a
// PropertyGridModel. Enumerations edit in a drop-down list of their
// constraint texts, fonts in the font dialog, every other kind in a line
// edit; read-only items are shown greyed and cannot be edited.
#pragma once
#include <QTreeWidget>

#include "framework/PropertyGrid.h"

namespace brelo {

// The primary screen's logical dots per inch upwards (96 without a screen,
// never below 1): the property grids convert font heights in dots to
// points and back with it.
int DisplayDpiY();

class PropertyGridView : public QTreeWidget {
public:
    explicit PropertyGridView(PropertyGridModel* model, QWidget* parent = nullptr);
    ~PropertyGridView() override;

    PropertyGridModel* Model() const { return model_; }
    // The tree row of an item; null when the item is not shown.
    QTreeWidgetItem* RowOf(int id) const;
    // Rebuilds every row from the model.
    void Rebuild();
    // Asks for a font (tests replace the dialog).
    std::function<bool(GridFont* font)> chooseFont;

    // Rows are brought into view upwards or downwards only: the grid never
    // scrolls sideways (its captions would lose their first letters).
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void UpdateRow(int id);
    void FitCaptionColumn();
    PropertyGridModel* model_;
};

}  // namespace brelo
