// The ribbon kit: a ribbon bar with its system button, tabs, groups and
// controls (buttons, buttons with a popup, split buttons, check boxes, edit
// boxes, combo boxes, galleries), a quick-access bar, controls on the tab
// row, keyboard tips and a backstage view.
//
// Everything a program reads or changes lives in RibbonModel, keyed by
// command id: a control's caption, tooltip, keyboard tip, enabled and
// checked state and text are set and queried by id, so tests check the
// ribbon without pixels. RibbonBar and BackstageView are thin widgets that
// draw the model and report clicks as commands.
#pragma once
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/Gallery.h"

class QLabel;
class QStackedWidget;
class QTabBar;
class QHBoxLayout;
class QVBoxLayout;

namespace brelo::ribbon {

// Control types (the numbers the programs use: 1 button, 3 button with a
// popup, 6 edit box; the rest are the kit's own).
enum class ControlType {
    Button = 1,
    Popup = 3,
    Edit = 6,
    SplitButton = 20,
    CheckBox = 21,
    ComboBox = 22,
    FontCombo = 23,
    Gallery = 24,
};

// Button styles: 0 automatic, 1 caption only, 3 icon and caption, 4 icon
// with the caption below (a large button).
enum ButtonStyle { StyleAutomatic = 0, StyleCaption = 1, StyleIconAndCaption = 3, StyleIconCaptionBelow = 4 };

// Control flags: manual update (the update cycle leaves the enabled state
// alone) and right-aligned on the tab row.
enum : int { FlagRightAlign = 1, FlagManualUpdate = 8 };

struct GalleryItem {
    int id = 0;
    QString caption;
    int icon_id = 0;
};

class RibbonModel;
class GroupSlot;

struct Control {
    int id = 0;
    ControlType type = ControlType::Button;
    int style = StyleAutomatic;
    int icon_id = 0;
    int flags = 0;
    int width = 0;  // edit boxes, combos, galleries; 0 = the kit's default
    bool begin_block = false;  // a separator is drawn before it
    QString caption, tooltip, keytip, description;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    QString text;  // edit and combo boxes
    QStringList items;  // combo boxes
    std::vector<GalleryItem> gallery;  // galleries
    int checked_item = 0;  // gallery item id shown as checked, 0 none
    QPointer<QMenu> popup;  // popups and split buttons (owned by the model)
    // A popup bar that drops down instead of the menu (popups) or the list
    // (combo boxes); owned by whoever set it.
    QPointer<PopupBar> dropdown;
    bool focused = false;  // an edit or combo box has the keyboard focus
};

struct Group {
    int id = 0;
    QString caption;
    bool grouped = false;  // small controls in rows of connected buttons
    bool option_button = false;  // the kit's option button in the caption
    // When room runs short, groups of a lower priority give way first (and
    // among equals the ones further right).
    int priority = 0;
    std::vector<Control*> controls;
};

struct Tab {
    int id = 0;
    QString caption, tooltip, keytip;
    bool visible = true;
    bool enabled = true;  // a disabled tab is shown greyed and cannot be chosen
    std::vector<Group*> groups;
};

// A backstage page: told when it is shown (OnSetActive) and when it is
// left, also by closing the backstage (OnKillActive).
class BackstagePage : public QWidget {
public:
    using QWidget::QWidget;
    virtual void OnSetActive() {}
    virtual void OnKillActive() {}
};

struct BackstageItem {
    int id = 0;
    bool is_tab = false;  // a page tab (else a command)
    QString caption;
    int flags = 0;
    QPointer<QWidget> page;  // page tabs
};

// The backstage view: commands and page tabs in a column, the chosen
// page beside them.
struct Backstage {
    int theme = 0;
    std::vector<BackstageItem> items;
    int default_tab = 0;  // id of the page shown when it opens
};

// Icons of command ids by size, cut from image strips.
class ImageManager {
public:
    // Cuts `strip` into square images of `size` and assigns them to `ids` in
    // order; later calls override earlier ones for the same id and size.
    // A strip drawn for a higher pixel ratio (its devicePixelRatio above 1)
    // gives the sharper form of the same images. False when the strip holds
    // fewer images than ids.
    bool SetIcons(const QPixmap& strip, const std::vector<int>& ids, int size);
    // The image of `id` at `size` (falls back to another size, scaled), or
    // a null pixmap.
    QPixmap Image(int id, int size) const;
    // The icon of `id` at `size` with its sharper form where there is one,
    // so scaled screens draw it crisply; a null icon when there is none.
    QIcon Icon(int id, int size) const;
    bool Has(int id, int size) const;
    void Clear() {
        images_.clear();
        sharp_.clear();
    }

private:
    std::map<std::pair<int, int>, QPixmap> images_;
    std::map<std::pair<int, int>, QPixmap> sharp_;
};

class RibbonModel : public QObject {
    Q_OBJECT
public:
    RibbonModel();
    ~RibbonModel() override;

    // Structure.
    Tab* AddTab(int id);
    Group* AddGroup(Tab* tab, int id);
    Control* AddControl(Group* group, int id, ControlType type, int style = StyleAutomatic);
    // The system button (null until added); it takes only a caption and icon.
    Control* AddSystemButton();
    Control* SystemButton() const { return system_button_.get(); }
    Control* AddQuickAccess(int id, ControlType type = ControlType::Button);
    // Restores the quick-access bar to the set recorded last.
    void RecordQuickAccessDefaults();
    void ResetQuickAccess();
    Control* AddTabRowControl(int id, ControlType type);

    const std::vector<std::unique_ptr<Tab>>& Tabs() const { return tabs_; }
    const std::vector<std::unique_ptr<Control>>& QuickAccess() const { return quick_; }
    const std::vector<std::unique_ptr<Control>>& TabRow() const { return tab_row_; }
    Tab* FindTab(int id) const;
    // Enables or greys out the tab of an id; false for an unknown tab.
    void SetTabEnabled(int id, bool on);
    bool IsTabEnabled(int id) const;
    int TabCount() const { return static_cast<int>(tabs_.size()); }
    Tab* TabAt(int index) const;

    // Every control with the command id (tabs, quick access, tab row), in
    // build order; FindControl gives the first, optionally of one type.
    std::vector<Control*> FindControls(int id) const;
    Control* FindControl(int id) const;
    Control* FindControl(int id, ControlType type) const;

    // State by id: applies to every control with the id. A control without
    // the manual-update flag is also enabled by the update cycle.
    void SetEnabled(int id, bool on);
    bool IsEnabled(int id) const;
    void SetChecked(int id, bool on);
    bool IsChecked(int id) const;
    void SetText(int id, const QString& text);
    QString Text(int id) const;
    void SetFlags(int id, int flags);
    // Caption, tooltip and keyboard tip of one control.
    void SetCaptions(Control* c, const QString& caption, const QString& tooltip, const QString& keytip);
    void SetCaption(Control* c, const QString& caption);
    void SetIcon(Control* c, int iconId);
    void SetGalleryChecked(Control* c, int itemId);
    void SetPopup(Control* c, QMenu* menu);  // the model takes the menu
    void SetDropdown(Control* c, PopupBar* bar);
    void SetTabCaptions(Tab* t, const QString& caption, const QString& tooltip, const QString& keytip);
    void SetGroupCaption(Group* g, const QString& caption);
    // Tells the views that a control's state or texts changed.
    void NotifyChanged(Control* c);
    // The update cycle: asks `query` for the enabled state of every control
    // without the manual-update flag (null: nothing to ask), then redraws.
    void Update(const std::function<bool(int id, bool& enabled)>& query = {});
    // The same with the check state: a control the query answers for takes
    // both.
    void Update(const std::function<bool(int id, bool& enabled, bool& checked)>& query);

    // Selected tab (by index); selecting emits tabChanged after the change.
    int SelectedTab() const { return selected_; }
    void SelectTab(int index);

    // Backstage.
    Backstage* CreateBackstage(int theme);
    Backstage* GetBackstage() const { return backstage_.get(); }
    void DetachBackstage();  // the view drops it (pages are deleted)
    void ShowBackstage(bool show);
    bool IsBackstageShown() const { return backstage_shown_; }

    // Right-to-left layout of the views.
    void SetRightToLeft(bool rtl);
    bool IsRightToLeft() const { return rtl_; }

    // Icons of every view of this model.
    ImageManager& Images() { return images_; }
    const ImageManager& Images() const { return images_; }

    // A control was used: emitted with its command id (a gallery item gives
    // the item's id, a combo or edit box its own id after its text changed).
    void Trigger(int id) { emit commandTriggered(id); }

signals:
    void structureChanged();
    void controlChanged(brelo::ribbon::Control* control);
    void tabChanged(int index, int tabId);
    void commandTriggered(int id);
    void backstageToggled(bool shown);
    void layoutDirectionChanged(bool rtl);

private:
    std::vector<std::unique_ptr<Tab>> tabs_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<Control>> quick_;
    std::vector<int> quick_defaults_;
    std::vector<std::unique_ptr<Control>> tab_row_;
    std::unique_ptr<Control> system_button_;
    std::unique_ptr<Backstage> backstage_;
    bool backstage_shown_ = false;
    int selected_ = -1;
    bool rtl_ = false;
    ImageManager images_;
};

// The widget that draws a RibbonModel: a caption row with the system
// button, quick-access bar, tabs and tab-row controls, then the groups of
// the selected tab. Alt shows the keyboard tips of the tabs; the tip's
// letters then choose a tab.
class RibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit RibbonBar(RibbonModel* model, QWidget* parent = nullptr);
    ~RibbonBar() override;
    RibbonModel* Model() const { return model_; }
    // The widget that shows a control (for tests and focus checks), or null:
    // the one of the level its group shows now. WidgetsOf gives every
    // widget of the control, that one first.
    QWidget* WidgetOf(const Control* c) const;
    std::vector<QWidget*> WidgetsOf(const Control* c) const;
    bool KeyTipsShown() const { return keytips_shown_; }
    // Structure changes are drawn on the next event-loop pass; this draws
    // them at once.
    void EnsureBuilt();
    void ShowKeyTips(bool show);
    // Handles one key while the tips are shown; true when it chose a tab.
    bool HandleKeyTip(const QString& letters);
    // The tips of the tabs in order: a tab's own tip, or else (the kit's
    // default) the first letter of its caption, with more letters where two
    // tabs would share one.
    QStringList TabKeyTips() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Rebuild();
    void RebuildPages();
    void Refresh(Control* c);
    // `level` is the level of the control's group (-1 outside a group).
    QWidget* MakeControl(Control* c, QWidget* parent, bool small, bool grouped = false, int level = -1);
    QWidget* MakeGroup(Group* g, QWidget* parent, int level);
    QWidget* MakeCollapsedGroup(Group* g, GroupSlot* slot);
    void Apply(Control* c, QWidget* w);

    RibbonModel* model_;
    QWidget* caption_row_ = nullptr;
    QHBoxLayout* caption_layout_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::multimap<const Control*, QPointer<QWidget>> widgets_;
    // The group and level each widget of a group was built for.
    std::map<const QWidget*, std::pair<GroupSlot*, int>> owners_;
    std::pair<GroupSlot*, int> building_{nullptr, 0};
    std::vector<QPointer<GroupSlot>> slots_;
    std::vector<QLabel*> keytip_labels_;
    bool keytips_shown_ = false;
    bool alt_alone_ = false;  // Alt is down and no other key came since
    QString keytip_typed_;
    bool syncing_ = false;
    bool dirty_ = true;
};

// The backstage view of a model: shown over the window's client area while
// the model's backstage is open.
class BackstageView : public QWidget {
    Q_OBJECT
public:
    explicit BackstageView(RibbonModel* model, QWidget* parent = nullptr);
    void Rebuild();
    // Shows the page tab with that id (the page left and the page shown
    // are told).
    void ShowPage(int id);
    int CurrentPage() const { return current_; }
    // The page shown now, null while the backstage is closed.
    BackstagePage* ActivePage() const { return active_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    RibbonModel* model_;
    QVBoxLayout* column_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* column_widget_ = nullptr;
    int current_ = 0;
    QPointer<BackstagePage> active_;
    void Deactivate();
};

}  // namespace brelo::ribbon
