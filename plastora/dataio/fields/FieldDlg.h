// The modeless "Field Manager" over the design view: the data fields with
// their values and usage icons, in-place editing of names and values,
// binding the selected element to a field, unbinding and deleting fields,
// a picture file as a field's value, and a click that selects a field's
// elements. Changes go straight into the field list, the elements and the
// magnetic tracks.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>

#include "shell/InlineEdit.h"

#include "framework/Messages.h"

class CDesignView;
class CGFld;
class QPushButton;

// The field list: rows of "~name" and value with the usage icons drawn in
// front of the name.
class CFieldTree : public QTreeWidget {
public:
    explicit CFieldTree(QWidget* parent = nullptr);
    // Usage bits of a row (item data).
    static int Usage(const QTreeWidgetItem* row);
    static void SetUsage(QTreeWidgetItem* row, int bits);
    // The icon offsets from the row's left edge, by usage bit.
    static int IconOffset(int bit);
};

class CFieldDlg : public QDialog, public brelo::MessageWindow {
public:
    CFieldDlg(CDesignView* view, int mode, QWidget* parent = nullptr);
    ~CFieldDlg() override;

    CFieldTree* List() const { return list_; }
    QPushButton* ConnectButton() const { return connect_; }
    QPushButton* DisconnectButton() const { return disconnect_; }
    QToolButton* BrowseButton() const { return browse_; }
    CInlineEdit* OpenEdit() const { return edit_; }
    int CurrentRow() const { return row_; }
    int CurrentColumn() const { return col_; }

    void RebuildList();
    void AddField();
    void RefreshList();
    // Usage bits of a field over every live element of the design.
    static int GetFieldUsage(const CGFld* field);

    void OnListClick(int row, int column);
    void OnListDblClk(int row, int column);
    void EditCell(int row, int column);
    // Ends the open in-place edit with a text, as its end message does.
    void CommitInlineEdit(const QString& text);
    void OnConnectField();
    void OnDisconnect();
    void OnDeleteField();
    void OnBrowsePicture();
    void UpdateButtons();
    // The row's field (by its name without the leading "~"); null for the
    // trailing row or a row that names no field.
    CGFld* FieldOfRow(int row) const;

protected:
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void AddFieldItem(const QString& name, const QString& value);
    void UnbindField(const CGFld* field);
    void RefreshFieldUsers();
    void SplitMagneticCells(int fieldIndex);
    void Commit(const QString& text);

    CDesignView* view_;
    CFieldTree* list_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* disconnect_ = nullptr;
    QPointer<QToolButton> browse_;
    QPointer<CInlineEdit> edit_;
    std::vector<QWidget*> legend_;
    int row_ = -1, col_ = -1;
};

inline constexpr int kFieldDlgTimer = 8240;
