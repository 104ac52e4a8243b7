// The "Preview / Fields" pane beside the card records: the printed preview
// of the current record's card, one side at a time, the record's field
// values, and the way into the picture editor for a record's picture.
#pragma once
#include <QString>
#include <QWidget>
#include <array>

struct DbViewHooks;

class QLabel;
class QTabBar;
class SpreadList;

// The ten picture settings of a settings text (";"-separated integers,
// the first ten used); false when the text is empty or a single blank.
bool ParsePictureSettings(const QString& text, std::array<int, 10>& settings);

class CBreloDBPaneDlg : public QWidget {
public:
    enum : int { IDC_PREVIEW = 1620, IDC_SIDE_TABS = 2112, IDC_FIELD_TABS = 2111, IDC_FIELD_GRID = 1950 };

    // The pane opens the picture editor of `hooks`, which outlive it.
    explicit CBreloDBPaneDlg(const DbViewHooks& hooks, QWidget* parent = nullptr);
    ~CBreloDBPaneDlg() override;

    int InitFieldGrid();
    // Opens the picture editor for field `name` of the current record: 1
    // when the editor ran, 0 when the record or its picture cannot be read.
    int EditFieldPicture(const QString& name);

    // Handlers, reachable for the widget events and for tests.
    void OnSideTabChanged(int side);
    void OnFieldTabChanged(int tab);
    void OnGridCell(int col, int row);
    // A double click at (x, y) of the preview; true when an editor was opened.
    bool OnPreviewDoubleClick(int x, int y);

    QLabel* PreviewArea() const { return preview_; }
    QTabBar* PageTabs() const { return sides_; }
    QTabBar* FieldTabs() const { return fields_; }
    SpreadList* FieldGrid() const { return grid_; }
    int InitCount() const { return inits_; }
    // The settings handed to the picture editor the last time it ran.
    const std::array<int, 10>& LastSettings() const { return last_settings_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const DbViewHooks& hooks_;
    QLabel* preview_ = nullptr;
    QTabBar* sides_ = nullptr;
    QTabBar* fields_ = nullptr;
    SpreadList* grid_ = nullptr;
    int initialised_ = 0;
    int inits_ = 0;
    std::array<int, 10> last_settings_{};
};
