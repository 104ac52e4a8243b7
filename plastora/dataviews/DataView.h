// The database workspace: the view the frame shows in place of the design
// when the user works with the card records, and its page with the data
// grid and the filter builder above it.
#pragma once
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "database/SQLiteWrapper.h"
#include "framework/Dialog.h"

struct DbViewHooks;

class QComboBox;
class QLineEdit;
class SpreadList;

// The filter text's operator and conjunction tokens ("[=]", "[AND]", ...):
// the earliest one at or after `from`, its position (-1 when there is
// none), the operator or conjunction it stands for and the token's length.
int FindOperatorToken(const QString& text, QString* op = nullptr, int* length = nullptr);
int FindConjunctionToken(const QString& text, QString* conj = nullptr, int* length = nullptr);

// Reads a filter text ("Name [=] 'Ada' [OR] City [LIKE] 'Ber%'") into a
// query on `table`: every field must be one of `fields`, column names are
// quoted identifiers and values bound parameters. 0 with the message id of
// the fault in `error`, else 1.
int ParseFilterText(const QString& text, const QStringList& fields, const QString& table, SqlQuery& query,
                    const char** error);

class CBreloDBMainView : public brelo::Dialog {
public:
    enum : int {
        IDC_DATA_GRID = 1952,
        IDC_FILTER_CAPTION = 1977,
        IDC_CONJUNCTION = 1621,
        IDC_FILTER_FIELD = 1628,
        IDC_OPERATOR = 1622,
        IDC_FILTER_VALUE = 1855,
        IDC_FILTER_TEXT = 1826,
        IDC_ADD_CONDITION = 1543,
        IDC_APPLY_FILTER = 1544,
        IDC_FILTER_FRAME = 1705,
    };
    static constexpr int kScrollTimer = 100;
    static constexpr int kScrollDelayMs = 30;

    // The page reaches the frame through `hooks`, which outlive it.
    CBreloDBMainView(const DbViewHooks& hooks, QWidget* parent);
    ~CBreloDBMainView() override;

    SpreadList* Grid() const { return grid_; }
    int InitCount() const { return inits_; }
    QComboBox* ConjunctionList() const;
    QComboBox* FieldList() const;
    QComboBox* OperatorList() const;
    QLineEdit* ValueEdit() const;
    QLineEdit* FilterEdit() const;

    int InitGrid();
    void SetCaptions();
    void FillFilterCombos();
    // The page's size within the view (pixels) and the places of its controls.
    void LayoutPage(int width, int height);

    // The context commands 1301, 1302, 1303, 1305, 1306 and 1308.
    bool RunCommand(int id);
    void OnDeleteRecords();

    // The filter builder.
    void OnAddCondition();
    void OnApplyFilter();
    int BuildFilterQuery();

    // Grid events (column, row), as the grid reports them.
    int OnGridClick(int col, int row);
    int OnGridDblClick(int col, int row);
    int OnGridEditEnd(int col, int row);
    int OnGridKeyDown(int key);
    int OnGridRightClick();
    // The sequence rule of a cell edit: true when `text` may stand in (col, row).
    bool CheckSeqValue(int row, int col, const QString& text);

    // Scroll paging: the grid's top row moved to `top`.
    void OnTopRowChanged(int top);
    void LoadScrollWindow();
    bool ScrollTimerActive() const { return scroll_timer_.isActive(); }
    int ScrollLoads() const { return scroll_loads_; }

    int m_top_row = 0;
    int m_loading = 0;
    QString m_old_text;
    QString m_filter_text;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    const DbViewHooks& hooks_;
    SpreadList* grid_ = nullptr;
    QTimer scroll_timer_;
    int inits_ = 0;
    int scroll_loads_ = 0;
};

// The view: holds the page over its whole area.
class CBreloDBView : public QWidget {
public:
    // The view and its page reach the frame through `hooks`, which outlive
    // them.
    explicit CBreloDBView(const DbViewHooks& hooks, QWidget* parent = nullptr);
    ~CBreloDBView() override;
    CBreloDBMainView* MainView() const { return main_; }
    // Places the page in a view of `w` x `h` pixels.
    void LayoutControls(int w, int h);
    // The file-save command of the view: the frame saves the project.
    void OnFileSave();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    const DbViewHooks& hooks_;
    CBreloDBMainView* main_ = nullptr;
};
