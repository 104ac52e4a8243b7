// Galleries and popup bars of the ribbon kit.
//
// A gallery shows a collection of items in rows: an item is as wide as its
// size says (0: the gallery's whole width), a label takes a row of its own.
// Items draw themselves (GalleryItemBase::Draw) with the states the gallery
// gives: the item under the mouse or the keyboard ("selected"), the item the
// mouse button is held on ("pressed") and the item that matches the current
// value ("checked"). Choosing an item makes it the gallery's selected item
// and emits executed(); the owner reads the item's identifier.
//
// A popup bar is a drop-down window holding labels, command buttons,
// galleries and buttons that open a further popup bar.
#pragma once
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class QScrollBar;
class QVBoxLayout;

namespace brelo::ribbon {

class RibbonModel;
class GalleryControl;

class GalleryItemBase {
public:
    virtual ~GalleryItemBase() = default;
    int GetID() const { return id_; }
    void SetID(int id) { id_ = id; }
    const QString& GetCaption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }
    const QString& GetToolTip() const { return tooltip_.isEmpty() ? caption_ : tooltip_; }
    void SetToolTip(const QString& tip) { tooltip_ = tip; }
    const QVariant& GetData() const { return data_; }
    void SetData(const QVariant& data) { data_ = data; }
    // Size of the item; a width of 0 fills the gallery's row, an unset (invalid) size
    // takes the collection's item size.
    QSize GetSize() const { return size_; }
    void SetSize(const QSize& size) { size_ = size; }
    bool IsLabel() const { return label_; }

    // Draws the item in `rect`. The default draws a label as a grey band
    // with its caption and an item as its caption.
    virtual void Draw(QPainter& painter, const GalleryControl* gallery, const QRect& rect, bool enabled,
                      bool selected, bool pressed, bool checked);

protected:
    bool label_ = false;

private:
    friend class GalleryItems;
    int id_ = 0;
    QString caption_, tooltip_;
    QVariant data_;
    QSize size_;
};

// The items of one gallery, under the gallery's command id.
class GalleryItems {
public:
    // A new collection for the command bars (the ribbon model) and an id.
    static std::unique_ptr<GalleryItems> CreateItems(RibbonModel* bars, int id);
    int Id() const { return id_; }
    RibbonModel* Bars() const { return bars_; }
    void SetItemSize(const QSize& size) { item_size_ = size; }
    QSize ItemSize() const { return item_size_; }

    GalleryItemBase* AddItem(std::unique_ptr<GalleryItemBase> item);
    // Inserts before `index` (clamped to the collection).
    GalleryItemBase* InsertItem(int index, std::unique_ptr<GalleryItemBase> item);
    GalleryItemBase* AddLabel(const QString& caption);
    void RemoveAll();
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    GalleryItemBase* GetItem(int index) const;
    // The galleries showing the collection redraw after changes.
    void Changed();

private:
    friend class GalleryControl;
    GalleryItems(RibbonModel* bars, int id) : bars_(bars), id_(id) {}
    RibbonModel* bars_;
    int id_;
    QSize item_size_{20, 20};
    std::vector<std::unique_ptr<GalleryItemBase>> items_;
    std::vector<QPointer<GalleryControl>> views_;
};

class GalleryControl : public QWidget {
    Q_OBJECT
public:
    GalleryControl(int id, GalleryItems* items, QWidget* parent = nullptr);
    ~GalleryControl() override;
    int Id() const { return id_; }
    GalleryItems* Items() const { return items_; }

    // Width and height of the control.
    void SetControlSize(const QSize& size);
    QSize ControlSize() const { return size(); }
    void SetHeight(int height);
    void ShowLabels(bool show);
    bool LabelsShown() const { return labels_; }
    void ShowScrollBar(bool show);
    bool ScrollBarShown() const { return scroll_allowed_; }
    // The popup bar shows a grip that resizes the control in these directions.
    void SetResizable(bool horizontally, bool vertically);
    bool ResizableHorizontally() const { return resize_h_; }
    bool ResizableVertically() const { return resize_v_; }

    // The rectangles of the items (control coordinates, before scrolling);
    // a hidden label has an empty one.
    QRect ItemRect(int index) const;
    int HitTest(const QPoint& pos) const;
    int HotItem() const { return hot_; }
    void SetHotItem(int index);
    GalleryItemBase* GetSelectedItem() const;
    int GetSelectedIndex() const { return selected_; }
    // Chooses an item as a click would: it becomes the selected item and
    // executed() is emitted. Labels and indexes outside the items do nothing.
    void ExecuteItem(int index);
    // Which item matches the current value (drawn checked).
    void SetCheckedTest(std::function<bool(const GalleryItemBase*)> test) { checked_ = std::move(test); }
    bool IsChecked(const GalleryItemBase* item) const { return checked_ && checked_(item); }
    int ScrollOffset() const { return offset_; }
    void Relayout();

signals:
    void executed(brelo::ribbon::GalleryItemBase* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int ContentWidth() const;
    int id_;
    GalleryItems* items_;
    std::vector<QRect> rects_;
    int content_height_ = 0;
    int offset_ = 0;
    int hot_ = -1;
    int pressed_ = -1;
    int selected_ = -1;
    bool labels_ = true;
    bool scroll_allowed_ = true;
    bool resize_h_ = false, resize_v_ = false;
    QScrollBar* scroll_ = nullptr;
    std::function<bool(const GalleryItemBase*)> checked_;
};

class PopupBar : public QFrame {
    Q_OBJECT
public:
    // A popup bar of the command bars (the ribbon model); commands of its
    // buttons reach the model as triggered commands.
    explicit PopupBar(RibbonModel* bars);
    ~PopupBar() override;
    RibbonModel* Bars() const { return bars_; }

    QWidget* AddLabel(const QString& caption);
    QWidget* AddButton(int id, const QString& caption, const QIcon& icon = {});
    GalleryControl* AddGallery(GalleryControl* gallery);
    // A button that opens `sub` beside it (the button takes the bar).
    QWidget* AddButtonPopup(int id, const QString& caption, const QIcon& icon, PopupBar* sub);
    void AddSeparator();
    // Buttons for the items of a menu (ids from the actions' data), with its
    // separators and submenus.
    void LoadMenu(const QMenu* menu);
    void SetCustomizable(bool on) { customizable_ = on; }
    bool IsCustomizable() const { return customizable_; }

    // Ids of the buttons in order (0 for labels, -1 for separators).
    std::vector<int> ControlIds() const { return ids_; }
    QWidget* ControlOf(int id) const;
    PopupBar* SubBar(int id) const;
    std::vector<GalleryControl*> Galleries() const;

    // Shows the bar with its top left at a global position, kept on screen.
    void Popup(const QPoint& global);
    // Hides this bar and the bars it was opened from.
    void CloseAll();

signals:
    void commandTriggered(int id);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RibbonModel* bars_;
    QVBoxLayout* layout_;
    std::vector<int> ids_;
    std::vector<QPointer<QWidget>> controls_;
    std::vector<std::unique_ptr<PopupBar>> subs_;
    std::vector<int> sub_ids_;
    QPointer<PopupBar> opener_;
    bool customizable_ = true;
};

}  // namespace brelo::ribbon
