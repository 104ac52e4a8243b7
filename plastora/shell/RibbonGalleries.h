// The program's own ribbon controls: the three colour popups (font colour,
// fill colour, line), the font-face combo whose gallery also lists barcode
// symbologies, the font-size combo, the drawing-tool gallery, the language,
// arrangement and font-option popups, and the gallery items that draw
// themselves.
//
// Each control is created for the ribbon model (the command bars) and then
// attached to the ribbon control it drops down from; the model owns it.
#pragma once
#include <QMenu>
#include <functional>
#include <QObject>
#include <memory>
#include <vector>

#include "framework/Gallery.h"
#include "framework/Ribbon.h"
#include "shell/ColorGallery.h"

// ------------------------------------------------------------ items

class CGalleryItemColor : public brelo::ribbon::GalleryItemBase {
public:
    CGalleryItemColor(GalleryColor color, const QString& name, bool trimTop, bool trimBottom);
    GalleryColor Color() const { return static_cast<GalleryColor>(GetID()); }
    bool TrimTop() const { return trim_top_; }
    bool TrimBottom() const { return trim_bottom_; }
    void Draw(QPainter& p, const brelo::ribbon::GalleryControl* g, const QRect& r, bool enabled, bool selected,
              bool pressed, bool checked) override;

private:
    bool trim_top_, trim_bottom_;
};

class CGalleryItemFontFace : public brelo::ribbon::GalleryItemBase {
public:
    CGalleryItemFontFace(const QString& face, bool preview);
    bool Preview() const { return preview_; }
    void Draw(QPainter& p, const brelo::ribbon::GalleryControl* g, const QRect& r, bool enabled, bool selected,
              bool pressed, bool checked) override;

private:
    bool preview_;
};

class CGalleryItemFontSize : public brelo::ribbon::GalleryItemBase {
public:
    explicit CGalleryItemFontSize(int size);
    void Draw(QPainter& p, const brelo::ribbon::GalleryControl* g, const QRect& r, bool enabled, bool selected,
              bool pressed, bool checked) override;
};

class CGalleryItemLineStyle : public brelo::ribbon::GalleryItemBase {
public:
    explicit CGalleryItemLineStyle(int style);
    int Style() const { return style_; }
    void Draw(QPainter& p, const brelo::ribbon::GalleryControl* g, const QRect& r, bool enabled, bool selected,
              bool pressed, bool checked) override;

private:
    int style_;
};

class CGalleryItemLineWidth : public brelo::ribbon::GalleryItemBase {
public:
    explicit CGalleryItemLineWidth(int width);
    int Width() const { return width_; }
    void Draw(QPainter& p, const brelo::ribbon::GalleryControl* g, const QRect& r, bool enabled, bool selected,
              bool pressed, bool checked) override;

private:
    int width_;
};

// The font sizes of the size combo, in order.
const std::vector<int>& RibbonFontSizes();
// The line-style captions (0 to 4).
QString LineStyleCaption(int style);

// The colour items of every colour popup: "Theme Colors", the tints row by
// row, "Standard Colors" and the ten standard colours.
void FillColorItems(brelo::ribbon::GalleryItems* items);
void FillThemeColorItems(brelo::ribbon::GalleryItems* items);
void FillStandardColorItems(brelo::ribbon::GalleryItems* items);

// ---------------------------------------------------------- controls

// A ribbon control of the program: created for the command bars, attached
// to its ribbon control, owned by the model.
class CRibbonOwnControl : public QObject {
public:
    explicit CRibbonOwnControl(brelo::ribbon::RibbonModel* bars);
    ~CRibbonOwnControl() override;
    brelo::ribbon::RibbonModel* Bars() const { return bars_; }
    brelo::ribbon::Control* GetControl() const { return control_; }
    // Makes the popup bar the control's drop-down.
    virtual void Attach(brelo::ribbon::Control* control);
    brelo::ribbon::PopupBar* GetPopupBar() const { return bar_.get(); }
    bool IsDroppedDown() const { return bar_ && bar_->isVisible(); }
    // Told of every item chosen in the control's galleries (the gallery's
    // id and the item's id) before the gallery's command is sent, so that
    // the command's handler reads the value just chosen.
    void SetChoiceHandler(std::function<void(int galleryId, int itemId)> handler) { on_choice_ = std::move(handler); }

protected:
    virtual void OnItemChosen(int galleryId, int itemId);
    QIcon IconOf(int id) const;
    brelo::ribbon::GalleryControl* MakeGallery(brelo::ribbon::PopupBar* bar, brelo::ribbon::GalleryItems* items,
                                               const QSize& size, bool labels);
    brelo::ribbon::RibbonModel* bars_;
    brelo::ribbon::Control* control_ = nullptr;
    std::unique_ptr<brelo::ribbon::PopupBar> bar_;
    std::function<void(int, int)> on_choice_;
};

// The kit's colour popup: a colour it shows as checked in its galleries.
class CXTPControlPopupColor : public CRibbonOwnControl {
public:
    using CRibbonOwnControl::CRibbonOwnControl;
    GalleryColor GetColor() const { return color_; }
    void SetColor(GalleryColor color);
    brelo::ribbon::GalleryControl* ColorGallery() const { return colors_; }
    brelo::ribbon::GalleryItems* ColorItems() const { return color_items_.get(); }

protected:
    // A colour chosen in the colour gallery becomes the popup's colour.
    void OnItemChosen(int galleryId, int itemId) override;
    // The colour items and their gallery (171 x 145, labels, no scroll bar).
    void BuildColorGallery(int id);
    GalleryColor color_ = 0;
    std::unique_ptr<brelo::ribbon::GalleryItems> color_items_;
    brelo::ribbon::GalleryControl* colors_ = nullptr;
};

class CFontColorPopup : public CXTPControlPopupColor {
public:
    CFontColorPopup(brelo::ribbon::RibbonModel* bars, const QMenu* menu);
};

class CObjectBackColorPopup : public CXTPControlPopupColor {
public:
    CObjectBackColorPopup(brelo::ribbon::RibbonModel* bars, const QMenu* menu);
};

class CObjectLinePopup : public CXTPControlPopupColor {
public:
    CObjectLinePopup(brelo::ribbon::RibbonModel* bars, const QMenu* menu);
    brelo::ribbon::GalleryControl* StyleGallery() const { return styles_; }
    brelo::ribbon::GalleryControl* WidthGallery() const { return widths_; }

private:
    std::unique_ptr<brelo::ribbon::GalleryItems> style_items_, width_items_;
    brelo::ribbon::GalleryControl* styles_ = nullptr;
    brelo::ribbon::GalleryControl* widths_ = nullptr;
};

// The installed font families, read again on every fill.
class CFontDescHolder {
public:
    static CFontDescHolder& Instance();
    QStringList Enumerate();
    int EnumerationCount() const { return enumerations_; }
    // Tests replace the installed families (null: the real ones).
    void SetSource(std::function<QStringList()> source) { source_ = std::move(source); }

private:
    int enumerations_ = 0;
    std::function<QStringList()> source_;
};

class CFontFaceCombo : public CRibbonOwnControl {
public:
    CFontFaceCombo(brelo::ribbon::RibbonModel* bars, int id);
    void Attach(brelo::ribbon::Control* control) override;
    QString GetFaceName() const;
    void SetFaceName(const QString& face);
    // 0 none, 1 fonts, 2 linear symbologies, 3 two-dimensional symbologies.
    void SetGalleryMode(int mode);
    int GetGalleryMode() const { return mode_; }
    brelo::ribbon::GalleryControl* Gallery() const { return gallery_; }
    brelo::ribbon::GalleryItems* Items() const { return items_.get(); }

private:
    void FillFontFaceItems();
    int id_;
    int mode_ = 0;
    std::unique_ptr<brelo::ribbon::GalleryItems> items_;
    brelo::ribbon::GalleryControl* gallery_ = nullptr;
};

class CFontSizeCombo : public CRibbonOwnControl {
public:
    CFontSizeCombo(brelo::ribbon::RibbonModel* bars, int id);
    void Attach(brelo::ribbon::Control* control) override;
    // The edit text as a decimal integer; 12 when it does not start with one.
    int GetFontSize() const;
    void SetFontSize(int size);
    brelo::ribbon::GalleryControl* Gallery() const { return gallery_; }
    brelo::ribbon::GalleryItems* Items() const { return items_.get(); }

private:
    int id_;
    std::unique_ptr<brelo::ribbon::GalleryItems> items_;
    brelo::ribbon::GalleryControl* gallery_ = nullptr;
};

// The drawing-tool gallery on the ribbon: one item per command id, shown
// four to a row, two rows.
class CGalleryDrawingTool : public CRibbonOwnControl {
public:
    CGalleryDrawingTool(brelo::ribbon::RibbonModel* bars, int id, const int* ids, int count, int imageId,
                        int itemWidth, int itemHeight);
    void Attach(brelo::ribbon::Control* control) override;
    const std::vector<int>& ItemIds() const { return ids_; }
    int ImageId() const { return image_id_; }
    QSize ItemSize() const { return item_size_; }
    QSize ControlSize() const { return {4 * item_size_.width(), 2 * item_size_.height()}; }

private:
    std::vector<int> ids_;
    int image_id_;
    QSize item_size_;
};

class CLanguagePopup : public CRibbonOwnControl {
public:
    explicit CLanguagePopup(brelo::ribbon::RibbonModel* bars);
    static const std::vector<int>& LanguageOrder();
    // The buttons take the captions of their ids again (a language switch).
    void Recaption();
    // Marks the button of the current language.
    void SetCurrent(int id);
    int Current() const { return current_; }

private:
    int current_ = 0;
};

class CObjectAlignPopup : public CRibbonOwnControl {
public:
    explicit CObjectAlignPopup(brelo::ribbon::RibbonModel* bars);
};

class CObjectFontOptionPopup : public CRibbonOwnControl {
public:
    explicit CObjectFontOptionPopup(brelo::ribbon::RibbonModel* bars);
};
