// The three pages of the backstage view: printing with the four side
// previews of the design, importing and exporting card records, and the
// recently used projects. Each page keeps the frame it was made for; the
// frame owns the pages.
#pragma once
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <map>

#include "framework/Ribbon.h"

class CMainFrame;
class IDataDialogs;

// Control ids of the pages.
namespace backstage_ids {
constexpr int kTitle = 2098;
// Database page.
constexpr int kImportFrom = 1552, kExportTo = 1548;
constexpr int kDbButton = 1615, kExcelButton = 1616, kTextButton = 1617;
constexpr int kModeName = 2103;
constexpr int kDbText = 1972, kExcelText = 1973, kTextText = 1974;
// Print page.
constexpr int kPrint = 1609, kSavePreview = 1611, kPrintText = 2071, kSaveText = 2085;
constexpr int kVerticalLine = 1917;
constexpr int kBoxes[4] = {1979, 1964, 2019, 2017};
constexpr int kCaptions[4] = {2100, 2099, 2102, 2101};
constexpr int kCaptionLines[4] = {1921, 1922, 1923, 1924};
// Recent page.
constexpr int kRecentLine = 1914, kRecentList = 2009;
}  // namespace backstage_ids

// What the pages have in common: the frame, the controls by id, the
// workspace hand-over on activation and deactivation.
class CBackStagePage : public brelo::ribbon::BackstagePage {
public:
    CBackStagePage(CMainFrame* frame, int templateId);
    int TemplateId() const { return template_id_; }
    QWidget* Item(int id) const;
    template <class T>
    T* ItemAs(int id) const {
        return qobject_cast<T*>(Item(id));
    }
    void OnSetActive() override;
    void OnKillActive() override;
    // Built on first show (or by tests); false when already built.
    bool OnInitDialog();
    bool IsInitialised() const { return initialised_; }

protected:
    virtual void BuildControls() = 0;
    // The page's own step after (activation) or before (deactivation) the
    // workspace hand-over.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    void showEvent(QShowEvent* event) override;
    QLabel* AddLabel(int id, const QString& text, const QRect& at);
    QPushButton* AddButton(int id, const QString& text, const QRect& at, bool tab = false);
    QWidget* AddLine(int id, const QRect& at, bool vertical);
    void Register(int id, QWidget* w) { items_[id] = w; }
    // Closes the backstage view and, from the data workspace, returns to the
    // design workspace with the first ribbon tab.
    void CloseToDesign();
    // The record dialogs the frame was given (null: none).
    IDataDialogs* Dialogs() const;

    CMainFrame* frame_;

private:
    int template_id_;
    bool initialised_ = false;
    std::map<int, QWidget*> items_;
};

class CBackStageDatabase : public CBackStagePage {
public:
    explicit CBackStageDatabase(CMainFrame* frame);
    // 0 import, 1 export.
    int Mode() const { return mode_; }
    void OnImportFrom();
    void OnExportTo();
    void OnDatabaseButton();
    void OnExcelButton();
    void OnTextButton();

protected:
    void BuildControls() override;
    void OnActivated() override;
    void resizeEvent(QResizeEvent* event) override;
    void FitTexts();

private:
    void SetMode(int mode);
    // A project with a card table; otherwise "M0059" and false.
    bool CanImport() const;
    void Export(int target);
    int mode_ = 0;
};

class CBackStagePrint : public CBackStagePage {
public:
    explicit CBackStagePrint(CMainFrame* frame);
    void LayoutPreviews();
    QRect PreviewRect(int side) const { return previews_[static_cast<size_t>(side & 3)]; }
    void OnPrint();
    void OnSavePreview();
    // The side pictures as drawn: one frame of the page painted into an image.
    QImage RenderPage();

protected:
    void BuildControls() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PaintPreviews(QPainter& p);
    std::array<QRect, 4> previews_{};
};

class CBackStageRecent : public CBackStagePage {
public:
    explicit CBackStageRecent(CMainFrame* frame);
    QListWidget* List() const { return ItemAs<QListWidget>(backstage_ids::kRecentList); }
    // Rebuilds the list from the application's recent files.
    void BuildItems();
    void OnRecentItem();

protected:
    void BuildControls() override;
    void OnActivated() override;
    void resizeEvent(QResizeEvent* event) override;
};

// The recent-file commands: the first entry's command and the count. The
// list has 32 entries, so the framework's own range from 0xE110 would run
// into the editing commands (copy 0xE122 to redo 0xE12C); the entries take
// a range of their own that no other command uses.
constexpr int kFirstRecentFileCommand = 0xE700;
constexpr int kRecentFileCommandCount = 32;
