// The ribbon model: the image manager's icon strips, tabs, groups and
// controls with their captions, icons, popups and drop-downs, the update
// of their states by query, the tab selection and the backstage.
#include <QPainter>

#include "framework/Ribbon.h"

namespace brelo::ribbon {

// Cuts a horizontal strip into square images, the i-th one going to ids[i]. With size 16 and a
// pixel ratio of 1.5 each image is 24 pixels wide, so a strip 240 pixels wide holds 10. A strip
// with fewer images than ids is refused before anything is stored; surplus images are ignored.
bool ImageManager::SetIcons(const QPixmap& strip, const std::vector<int>& ids, int size) {
    if (size <= 0 || strip.isNull()) return false;
    const qreal ratio = strip.devicePixelRatio();
    const int side = qRound(size * ratio);  // one image in the strip's own pixels
    const int count = strip.width() / side;
    if (count < static_cast<int>(ids.size())) return false;
    // High-resolution strips are kept apart so that both versions of one id and size can exist
    // together. An id that came only in such a strip gives no icon, because Image searches images_
    // alone.
    auto& target = ratio > 1 ? sharp_ : images_;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The height is capped at the strip's own, so a low strip gives lower images and not ones
        // padded with empty rows.
        QPixmap image = strip.copy(static_cast<int>(i) * side, 0, side, std::min(side, strip.height()));
        image.setDevicePixelRatio(ratio);
        target[{ids[i], size}] = image;
    }
    return true;
}

// The plain image is the base and a sharp one of exactly this size is added to it, which lets
// QIcon pick by the screen's pixel ratio.
QIcon ImageManager::Icon(int id, int size) const {
    const QPixmap base = Image(id, size);
    if (base.isNull()) return {};
    QIcon icon(base);
    if (const auto it = sharp_.find({id, size}); it != sharp_.end()) icon.addPixmap(it->second);
    return icon;
}

// An exact match wins; otherwise a stored size is scaled on each call and the result is not kept.
// Asking for 20 when 16 and 32 are stored scales the 32 down. A null pixmap means that none of the
// sizes tried below exists either.
QPixmap ImageManager::Image(int id, int size) const {
    if (const auto it = images_.find({id, size}); it != images_.end()) return it->second;
    // Another size of the same id, scaled: larger ones first.
    for (int other : {32, 48, 24, 16}) {
        if (const auto it = images_.find({id, other}); it != images_.end())
            return it->second.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
}

// Tells only of an exact plain image; Image can still return a scaled one when this is false.
bool ImageManager::Has(int id, int size) const { return images_.count({id, size}) != 0; }

RibbonModel::RibbonModel() = default;

// The model owns the popups of these controls and deletes them here. Drop-downs are left alone,
// since SetDropdown only keeps a pointer. With a backstage present, DetachBackstage still emits
// signals from here.
RibbonModel::~RibbonModel() {
    for (auto& c : controls_)
        if (c->popup) delete c->popup.data();
    for (auto& c : quick_)
        if (c->popup) delete c->popup.data();
    for (auto& c : tab_row_)
        if (c->popup) delete c->popup.data();
    DetachBackstage();
}

Tab* RibbonModel::AddTab(int id) {
    tabs_.push_back(std::make_unique<Tab>());
    tabs_.back()->id = id;
    // The first tab becomes the selected one without tabChanged; listeners learn of it through
    // structureChanged.
    if (selected_ < 0) selected_ = 0;
    emit structureChanged();
    return tabs_.back().get();
}

Group* RibbonModel::AddGroup(Tab* tab, int id) {
    if (!tab) return nullptr;
    // groups_ owns the group and the tab holds a plain pointer to it. The separate allocation
    // keeps that pointer valid while the vector grows.
    groups_.push_back(std::make_unique<Group>());
    Group* g = groups_.back().get();
    g->id = id;
    tab->groups.push_back(g);
    emit structureChanged();
    return g;
}

Control* RibbonModel::AddControl(Group* group, int id, ControlType type, int style) {
    if (!group) return nullptr;
    controls_.push_back(std::make_unique<Control>());
    Control* c = controls_.back().get();
    c->id = id;
    // The control's id doubles as its icon id until SetIcon gives another.
    c->icon_id = id;
    c->type = type;
    c->style = style;
    group->controls.push_back(c);
    emit structureChanged();
    return c;
}

// There is one system button: later calls return the same object, yet still announce a change of
// structure.
Control* RibbonModel::AddSystemButton() {
    if (!system_button_) {
        system_button_ = std::make_unique<Control>();
        system_button_->style = StyleCaption;
    }
    emit structureChanged();
    return system_button_.get();
}

Control* RibbonModel::AddQuickAccess(int id, ControlType type) {
    quick_.push_back(std::make_unique<Control>());
    quick_.back()->id = id;
    quick_.back()->icon_id = id;
    quick_.back()->type = type;
    emit structureChanged();
    return quick_.back().get();
}

// Records the ids and their order as they are now, so it has to run after the default controls are
// added and before the user's changes.
void RibbonModel::RecordQuickAccessDefaults() {
    quick_defaults_.clear();
    for (const auto& c : quick_) quick_defaults_.push_back(c->id);
}

void RibbonModel::ResetQuickAccess() {
    // Keeps the texts of controls that stay; adds back the recorded ones.
    std::vector<std::unique_ptr<Control>> kept;
    // Rebuilds the list in the recorded order. Moving the owning pointer keeps a surviving control
    // at its address, so pointers to it stay valid. The move leaves a null entry in quick_, which
    // is why the search tests c first and why an id recorded twice cannot take the same control
    // twice.
    for (int id : quick_defaults_) {
        auto it = std::find_if(quick_.begin(), quick_.end(), [id](const auto& c) { return c && c->id == id; });
        if (it != quick_.end()) {
            kept.push_back(std::move(*it));
        } else {
            kept.push_back(std::make_unique<Control>());
            kept.back()->id = id;
            kept.back()->icon_id = id;
        }
    }
    // What is left non-null here is not among the defaults. Its popup goes now and the control
    // itself with the assignment below, so pointers to it must not be kept.
    for (auto& c : quick_)
        if (c && c->popup) delete c->popup.data();
    quick_ = std::move(kept);
    emit structureChanged();
}

Control* RibbonModel::AddTabRowControl(int id, ControlType type) {
    tab_row_.push_back(std::make_unique<Control>());
    tab_row_.back()->id = id;
    tab_row_.back()->icon_id = id;
    tab_row_.back()->type = type;
    emit structureChanged();
    return tab_row_.back().get();
}

Tab* RibbonModel::FindTab(int id) const {
    for (const auto& t : tabs_)
        if (t->id == id) return t.get();
    return nullptr;
}

void RibbonModel::SetTabEnabled(int id, bool on) {
    Tab* t = FindTab(id);
    if (!t || t->enabled == on) return;
    t->enabled = on;
    emit structureChanged();
}

bool RibbonModel::IsTabEnabled(int id) const {
    const Tab* t = FindTab(id);
    return t && t->enabled;
}

Tab* RibbonModel::TabAt(int index) const {
    if (index < 0 || index >= TabCount()) return nullptr;
    return tabs_[static_cast<size_t>(index)].get();
}

// One id may stand in several places. The order of the result matters: tabs first, then quick
// access, then the tab row, and FindControl takes the first. The system button is not searched.
std::vector<Control*> RibbonModel::FindControls(int id) const {
    std::vector<Control*> out;
    for (const auto& t : tabs_)
        for (Group* g : t->groups)
            for (Control* c : g->controls)
                if (c->id == id) out.push_back(c);
    for (const auto& c : quick_)
        if (c->id == id) out.push_back(c.get());
    for (const auto& c : tab_row_)
        if (c->id == id) out.push_back(c.get());
    return out;
}

Control* RibbonModel::FindControl(int id) const {
    const auto all = FindControls(id);
    return all.empty() ? nullptr : all.front();
}

Control* RibbonModel::FindControl(int id, ControlType type) const {
    for (Control* c : FindControls(id))
        if (c->type == type) return c;
    return nullptr;
}

// Sets every control with the id, so a command in a group and its copy in quick access stay in
// step. Only those that really change are announced.
void RibbonModel::SetEnabled(int id, bool on) {
    for (Control* c : FindControls(id)) {
        if (c->enabled == on) continue;
        c->enabled = on;
        emit controlChanged(c);
    }
}

// An unknown id counts as disabled; the state of the first match stands for all.
bool RibbonModel::IsEnabled(int id) const {
    const Control* c = FindControl(id);
    return c && c->enabled;
}

void RibbonModel::SetChecked(int id, bool on) {
    for (Control* c : FindControls(id)) {
        if (c->checked == on) continue;
        c->checked = on;
        emit controlChanged(c);
    }
}

bool RibbonModel::IsChecked(int id) const {
    const Control* c = FindControl(id);
    return c && c->checked;
}

void RibbonModel::SetText(int id, const QString& text) {
    for (Control* c : FindControls(id)) {
        if (c->text == text) continue;
        c->text = text;
        emit controlChanged(c);
    }
}

QString RibbonModel::Text(int id) const {
    const Control* c = FindControl(id);
    return c ? c->text : QString();
}

// Emits nothing: Update reads the flags on its next run.
void RibbonModel::SetFlags(int id, int flags) {
    for (Control* c : FindControls(id)) c->flags = flags;
}

// Announces the control even when the texts are the same as before, unlike SetText.
void RibbonModel::SetCaptions(Control* c, const QString& caption, const QString& tooltip, const QString& keytip) {
    if (!c) return;
    c->caption = caption;
    c->tooltip = tooltip;
    c->keytip = keytip;
    emit controlChanged(c);
}

void RibbonModel::SetCaption(Control* c, const QString& caption) {
    if (!c) return;
    c->caption = caption;
    emit controlChanged(c);
}

void RibbonModel::SetIcon(Control* c, int iconId) {
    if (!c) return;
    c->icon_id = iconId;
    emit controlChanged(c);
}

void RibbonModel::SetGalleryChecked(Control* c, int itemId) {
    if (!c || c->checked_item == itemId) return;
    c->checked_item = itemId;
    emit controlChanged(c);
}

// Takes ownership of the menu: it is deleted when another replaces it or with the model. Setting
// the same menu again must not delete it, hence the comparison.
void RibbonModel::SetPopup(Control* c, QMenu* menu) {
    if (!c) return;
    if (c->popup && c->popup != menu) delete c->popup.data();
    c->popup = menu;
    emit controlChanged(c);
}

// The bar stays the caller's; the model does not delete it.
void RibbonModel::SetDropdown(Control* c, PopupBar* bar) {
    if (!c) return;
    c->dropdown = bar;
    emit controlChanged(c);
}

void RibbonModel::SetTabCaptions(Tab* t, const QString& caption, const QString& tooltip, const QString& keytip) {
    if (!t) return;
    t->caption = caption;
    t->tooltip = tooltip;
    t->keytip = keytip;
    emit structureChanged();
}

void RibbonModel::SetGroupCaption(Group* g, const QString& caption) {
    if (!g) return;
    g->caption = caption;
    emit structureChanged();
}

void RibbonModel::NotifyChanged(Control* c) {
    if (c) emit controlChanged(c);
}

void RibbonModel::Update(const std::function<bool(int, bool&)>& query) {
    // The test is needed here because the lambda below is never empty itself, so an empty query
    // would pass the other overload's test and throw when called.
    if (!query) return;
    Update([&query](int id, bool& enabled, bool&) { return query(id, enabled); });
}

// Asks the query about each control. The values handed over start as the current state, so a query
// may set just one of them, and returning false leaves the control as it is. Controls with
// FlagManualUpdate are passed over.
void RibbonModel::Update(const std::function<bool(int, bool&, bool&)>& query) {
    auto visit = [&](Control* c) {
        if (!query || (c->flags & FlagManualUpdate)) return;
        bool on = c->enabled, checked = c->checked;
        if (!query(c->id, on, checked) || (on == c->enabled && checked == c->checked)) return;
        c->enabled = on;
        c->checked = checked;
        emit controlChanged(c);
    };
    for (const auto& t : tabs_)
        for (Group* g : t->groups)
            for (Control* c : g->controls) visit(c);
    for (const auto& c : quick_) visit(c.get());
    for (const auto& c : tab_row_) visit(c.get());
    // Each changed control was announced on its own; the cycle runs after
    // every change of the selection, so it rebuilds no widgets.
}

// Selecting the current tab again emits nothing, so a listener may call back with the same index
// without starting a loop.
void RibbonModel::SelectTab(int index) {
    if (index < 0 || index >= TabCount() || index == selected_) return;
    selected_ = index;
    emit tabChanged(index, tabs_[static_cast<size_t>(index)]->id);
}

// Replaces any earlier backstage, so a pointer from a previous call is dead afterwards. The new
// one is not shown until ShowBackstage(true).
Backstage* RibbonModel::CreateBackstage(int theme) {
    DetachBackstage();
    backstage_ = std::make_unique<Backstage>();
    backstage_->theme = theme;
    return backstage_.get();
}

void RibbonModel::DetachBackstage() {
    if (!backstage_) return;
    // Hiding comes first, so that listeners to backstageToggled still find the backstage and its
    // pages alive.
    if (backstage_shown_) ShowBackstage(false);
    for (auto& item : backstage_->items)
        if (item.page) delete item.page.data();
    backstage_.reset();
    emit structureChanged();
}

// Showing needs a backstage, but hiding does not. Repeating the present state emits nothing.
void RibbonModel::ShowBackstage(bool show) {
    if (show && !backstage_) return;
    if (backstage_shown_ == show) return;
    backstage_shown_ = show;
    emit backstageToggled(show);
}

void RibbonModel::SetRightToLeft(bool rtl) {
    if (rtl_ == rtl) return;
    rtl_ = rtl;
    emit layoutDirectionChanged(rtl);
}

}  // namespace brelo::ribbon
