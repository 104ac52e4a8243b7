// The ribbon's own controls: the colour popups, the font-face and size
// combos, the drawing-tool gallery and the language, arrangement and font
// option popups, with the drawing of their swatches and list items.
#include "shell/RibbonGalleries.h"

#include <QFontDatabase>
#include <QPainter>

#include "core/CommandIds.h"
#include "model/BarcodeTable.h"
#include "database/MsgTexts.h"

using namespace brelo::ribbon;

namespace {

// Frame colours of the swatches and line items.
const QColor kHotFrame(242, 148, 54);
const QColor kCheckedFrame(239, 72, 16);
const QColor kInnerFrame(255, 226, 148);
const QColor kEdge(197, 197, 197);

// An interface text's caption: the second comma-separated piece of a text
// with commas, else the whole text.
QString CaptionOf(int id) {
    const QString text = LookupResText(id);
    return text.contains(QLatin1Char(',')) ? text.split(QLatin1Char(',')).value(1) : text;
}

QAction* FindAction(const QMenu* menu, int id) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            if (QAction* inner = FindAction(a->menu(), id)) return inner;
        if (!a->isSeparator() && a->data().toInt() == id) return a;
    }
    return nullptr;
}

QAction* ActionAt(const QMenu* menu, int index) {
    if (!menu) return nullptr;
    int i = 0;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (i++ == index) return a;
    }
    return nullptr;
}

// The frame of a swatch or line item: hot or checked, or the grey edges.
void DrawItemFrame(QPainter& p, const QRect& r, bool hot, bool checked, bool top, bool bottom, bool inner) {
    p.setBrush(Qt::NoBrush);
    if (hot || checked) {
        p.setPen(hot ? kHotFrame : kCheckedFrame);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        if (inner) {
            p.setPen(kInnerFrame);
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        return;
    }
    p.setPen(kEdge);
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topRight(), r.bottomRight());
    if (top) p.drawLine(r.topLeft(), r.topRight());
    if (bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Background and text colour of a list item (face and size galleries).
QColor DrawListBackground(QPainter& p, const QRect& r, bool enabled, bool hot, bool checked) {
    if (hot && enabled) {
        p.fillRect(r, QColor(0xDD, 0xE8, 0xF4));
        p.setPen(QColor(0xA9, 0xC4, 0xE2));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (checked) {
        p.fillRect(r, QColor(0xC9, 0xDC, 0xF0));
    } else {
        p.fillRect(r, Qt::white);
    }
    return enabled ? QColor(Qt::black) : QColor(0x9A, 0xA0, 0xA6);
}

void DrawListText(QPainter& p, const QRect& r, const QFont& font, const QString& text, const QColor& color) {
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, r.width()));
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

QFont PointFont(const QString& family) {
    QFont f(family);
    f.setPointSize(10);
    return f;
}

}  // namespace

// ------------------------------------------------------------ items

CGalleryItemColor::CGalleryItemColor(GalleryColor color, const QString& name, bool trimTop, bool trimBottom)
    : trim_top_(trimTop), trim_bottom_(trimBottom) {
    SetID(static_cast<int>(color));
    SetCaption(name);
}

void CGalleryItemColor::Draw(QPainter& p, const GalleryControl*, const QRect& item, bool, bool selected, bool,
                             bool checked) {
    const QRect r = item.adjusted(2, trim_top_ ? 2 : 0, -2, trim_bottom_ ? -2 : 0);
    p.fillRect(r, ColorOf(Color()));
    DrawItemFrame(p, r, selected, checked, trim_top_, trim_bottom_, true);
}

CGalleryItemFontFace::CGalleryItemFontFace(const QString& face, bool preview) : preview_(preview) {
    SetCaption(face);
}

void CGalleryItemFontFace::Draw(QPainter& p, const GalleryControl*, const QRect& r, bool enabled, bool selected,
                                bool, bool checked) {
    const QColor text = DrawListBackground(p, r, enabled, selected, checked);
    const QFont arial = PointFont(QStringLiteral("Arial"));
    const int half = r.width() / 2;
    if (preview_) {
        DrawListText(p, QRect(QPoint(r.left() + 4, r.top()), QPoint(r.left() + half - 4, r.bottom())), arial,
                     GetCaption(), text);
        DrawListText(p, QRect(QPoint(r.left() + half + 4, r.top()), QPoint(r.right() - 4, r.bottom())),
                     PointFont(GetCaption()), GetCaption(), text);
    } else {
        DrawListText(p, r.adjusted(4, 0, -4, 0), arial, GetCaption(), text);
    }
}

CGalleryItemFontSize::CGalleryItemFontSize(int size) {
    SetCaption(QString::number(size));
    SetData(size);
}

void CGalleryItemFontSize::Draw(QPainter& p, const GalleryControl*, const QRect& r, bool enabled, bool selected, bool,
                                bool checked) {
    const QColor text = DrawListBackground(p, r, enabled, selected, checked);
    DrawListText(p, r.adjusted(4, 0, -4, 0), PointFont(QStringLiteral("Arial")), GetCaption(), text);
}

QString LineStyleCaption(int style) {
    static const char* const kNames[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
    return style >= 0 && style < 5 ? QString::fromLatin1(kNames[style]) : QString();
}

CGalleryItemLineStyle::CGalleryItemLineStyle(int style) : style_(style) {
    SetID(style);
    SetCaption(LineStyleCaption(style));
}

void CGalleryItemLineStyle::Draw(QPainter& p, const GalleryControl*, const QRect& item, bool, bool selected, bool,
                                 bool checked) {
    const QRect r = item.adjusted(2, 0, -2, 0);
    DrawItemFrame(p, r, selected, checked, false, false, false);
    static const Qt::PenStyle kPens[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};
    QPen pen(Qt::black, 1, kPens[std::clamp(style_, 0, 4)]);
    // The system's cosmetic dashes: 18/6 dash, 3/3 dot, 9/6/3/6 dash dot.
    static const QVector<qreal> kDashes[] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    if (style_ > 0 && style_ < 5) pen.setDashPattern(kDashes[style_]);
    p.setPen(pen);
    const int mid = r.top() + r.height() / 2;
    p.drawLine(r.left() + 4, mid, r.right() - 4, mid);
}

CGalleryItemLineWidth::CGalleryItemLineWidth(int width) : width_(width) {
    SetID(width);
    SetCaption(QString::number(width));
}

void CGalleryItemLineWidth::Draw(QPainter& p, const GalleryControl*, const QRect& item, bool, bool selected, bool,
                                 bool checked) {
    const QRect r = item.adjusted(2, 0, -2, 0);
    DrawItemFrame(p, r, selected, checked, false, false, false);
    const int mid = r.top() + r.height() / 2;
    p.fillRect(QRect(QPoint(r.left() + 4, mid - width_ / 2), QPoint(r.right() - 4, mid - width_ / 2 + width_ - 1)),
               Qt::black);
}

const std::vector<int>& RibbonFontSizes() {
    static const std::vector<int> kSizes = {8, 9, 10, 12, 14, 16, 18, 20, 24, 28, 32,
                                            36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96};
    return kSizes;
}

void FillThemeColorItems(GalleryItems* items) {
    for (size_t r = 0; r < ThemeTintTable.size(); ++r)
        for (size_t c = 0; c < ThemeColorTable.size(); ++c) {
            const ThemeColumn& col = ThemeColorTable[c];
            const int pct = ThemeTintTable[r][c];
            const bool top = r < 2, bottom = r == 0 || r == 5;
            auto item = std::make_unique<CGalleryItemColor>(
                TintColor(col.color, pct),
                BuildTintName(QString::fromLatin1(col.name), QString::fromLatin1(col.slot), pct), top, bottom);
            item->SetSize(QSize(17, 17 - (top ? 0 : 2) - (bottom ? 0 : 2)));
            items->AddItem(std::move(item));
        }
}

void FillStandardColorItems(GalleryItems* items) {
    for (const NamedColor& c : RibbonStandardColorTable) {
        auto item = std::make_unique<CGalleryItemColor>(c.color, QString::fromLatin1(c.name), true, true);
        item->SetSize(QSize(17, 17));
        items->AddItem(std::move(item));
    }
}

void FillColorItems(GalleryItems* items) {
    items->SetItemSize(QSize(17, 17));
    items->AddLabel(QStringLiteral("Theme Colors"));
    FillThemeColorItems(items);
    items->AddLabel(QStringLiteral("Standard Colors"));
    FillStandardColorItems(items);
}

// ---------------------------------------------------------- controls

CRibbonOwnControl::CRibbonOwnControl(RibbonModel* bars) : QObject(bars), bars_(bars) {}

CRibbonOwnControl::~CRibbonOwnControl() = default;

void CRibbonOwnControl::Attach(Control* control) {
    control_ = control;
    if (bars_ && control) bars_->SetDropdown(control, bar_.get());
}

QIcon CRibbonOwnControl::IconOf(int id) const { return bars_ ? bars_->Images().Icon(id, 16) : QIcon(); }

GalleryControl* CRibbonOwnControl::MakeGallery(PopupBar* bar, GalleryItems* items, const QSize& size, bool labels) {
    auto* g = new GalleryControl(items->Id(), items);
    g->SetControlSize(size);
    g->ShowLabels(labels);
    g->ShowScrollBar(false);
    bar->AddGallery(g);
    // The execute notification of the gallery's id, after the chosen
    // item's id was handed on.
    QObject::connect(g, &GalleryControl::executed, this, [this, g](GalleryItemBase* item) {
        if (item) OnItemChosen(g->Id(), item->GetID());
        if (bars_) bars_->Trigger(g->Id());
    });
    return g;
}

void CRibbonOwnControl::OnItemChosen(int galleryId, int itemId) {
    if (on_choice_) on_choice_(galleryId, itemId);
}

void CXTPControlPopupColor::OnItemChosen(int galleryId, int itemId) {
    if (colors_ && galleryId == colors_->Id()) SetColor(static_cast<GalleryColor>(itemId));
    CRibbonOwnControl::OnItemChosen(galleryId, itemId);
}

void CXTPControlPopupColor::SetColor(GalleryColor color) {
    color_ = color;
    if (colors_) colors_->update();
}

void CXTPControlPopupColor::BuildColorGallery(int id) {
    color_items_ = GalleryItems::CreateItems(bars_, id);
    FillColorItems(color_items_.get());
    bar_ = std::make_unique<PopupBar>(bars_);
    colors_ = MakeGallery(bar_.get(), color_items_.get(), QSize(171, 145), true);
    colors_->SetCheckedTest([this](const GalleryItemBase* item) {
        return static_cast<GalleryColor>(item->GetID()) == color_;
    });
    bar_->SetCustomizable(false);
}

CFontColorPopup::CFontColorPopup(RibbonModel* bars, const QMenu* menu) : CXTPControlPopupColor(bars) {
    const QAction* gallery = ActionAt(menu, 0);
    BuildColorGallery(gallery ? gallery->data().toInt() : 0);
    if (const QAction* more = ActionAt(menu, 1))
        bar_->AddButton(more->data().toInt(), more->text(), IconOf(ID_MORE_COLORS));
    SetColor(0);
}

CObjectBackColorPopup::CObjectBackColorPopup(RibbonModel* bars, const QMenu* menu) : CXTPControlPopupColor(bars) {
    const QAction* gallery = ActionAt(menu, 0);
    BuildColorGallery(gallery ? gallery->data().toInt() : 0);
    if (const QAction* none = ActionAt(menu, 1))
        bar_->AddButton(none->data().toInt(), none->text(), IconOf(ID_NO_COLOR));
    if (const QAction* more = ActionAt(menu, 2))
        bar_->AddButton(more->data().toInt(), more->text(), IconOf(ID_MORE_COLORS));
}

CObjectLinePopup::CObjectLinePopup(RibbonModel* bars, const QMenu* menu) : CXTPControlPopupColor(bars) {
    BuildColorGallery(ID_LINE_GALLERY);
    const QAction* none = FindAction(menu, ID_NO_LINE);
    const QAction* more = FindAction(menu, ID_LINE_COLOR_DIALOG);
    bar_->AddButton(ID_NO_LINE, none ? none->text() : QString(), IconOf(ID_NO_COLOR));
    bar_->AddButton(ID_LINE_COLOR_DIALOG, more ? more->text() : QString(), IconOf(ID_MORE_COLORS));

    auto* styleBar = new PopupBar(bars_);
    style_items_ = GalleryItems::CreateItems(bars_, ID_LINE_STYLE);
    style_items_->SetItemSize(QSize(170, 17));
    for (int s = 0; s < 5; ++s) style_items_->AddItem(std::make_unique<CGalleryItemLineStyle>(s));
    styles_ = MakeGallery(styleBar, style_items_.get(), QSize(170, 85), false);
    styleBar->SetCustomizable(false);
    bar_->AddButtonPopup(ID_LINE_STYLE, CaptionOf(ID_LINE_STYLE), IconOf(ID_LINE_STYLE), styleBar);

    auto* widthBar = new PopupBar(bars_);
    width_items_ = GalleryItems::CreateItems(bars_, ID_LINE_WIDTH);
    width_items_->SetItemSize(QSize(170, 17));
    for (int w = 1; w <= 6; ++w) width_items_->AddItem(std::make_unique<CGalleryItemLineWidth>(w));
    widths_ = MakeGallery(widthBar, width_items_.get(), QSize(170, 102), false);
    widthBar->SetCustomizable(false);
    bar_->AddButtonPopup(ID_LINE_WIDTH, CaptionOf(ID_LINE_WIDTH), IconOf(ID_LINE_WIDTH), widthBar);
}

// ------------------------------------------------------- font lists

CFontDescHolder& CFontDescHolder::Instance() {
    static CFontDescHolder holder;
    return holder;
}

QStringList CFontDescHolder::Enumerate() {
    ++enumerations_;
    return source_ ? source_() : QFontDatabase::families();
}

CFontFaceCombo::CFontFaceCombo(RibbonModel* bars, int id) : CRibbonOwnControl(bars), id_(id) {
    items_ = GalleryItems::CreateItems(bars_, id);
    items_->SetItemSize(QSize(0, 18));
    bar_ = std::make_unique<PopupBar>(bars_);
    gallery_ = new GalleryControl(id, items_.get());
    gallery_->SetControlSize(QSize(280, 460));
    gallery_->SetResizable(true, true);
    bar_->AddGallery(gallery_);
    gallery_->SetCheckedTest([this](const GalleryItemBase* item) { return item->GetCaption() == GetFaceName(); });
    // The chosen caption becomes the edit text, then the combo's command.
    QObject::connect(gallery_, &GalleryControl::executed, this, [this](GalleryItemBase* item) {
        if (control_) {
            control_->text = item->GetCaption();
            bars_->NotifyChanged(control_);
        }
        bars_->Trigger(id_);
    });
    SetGalleryMode(1);
}

void CFontFaceCombo::Attach(Control* control) {
    CRibbonOwnControl::Attach(control);
    if (!control) return;
    control->style = -1;
    control->width = 160;
}

QString CFontFaceCombo::GetFaceName() const { return control_ ? control_->text : QString(); }

void CFontFaceCombo::SetFaceName(const QString& face) {
    if (IsDroppedDown() || !control_) return;
    control_->text = face;
    bars_->NotifyChanged(control_);
}

void CFontFaceCombo::SetGalleryMode(int mode) {
    if (mode == mode_) return;
    items_->RemoveAll();
    mode_ = mode;
    auto fillBarcodes = [this](int first, int kind) {
        for (int n = first; BarcodeKindByCode(BarcodeNumberToCode(n)) == kind; ++n)
            items_->AddItem(std::make_unique<CGalleryItemFontFace>(
                QString::fromUtf16(BarcodeNameByNumber(n)), false));
    };
    switch (mode) {
    case 1:
        gallery_->SetHeight(460);
        FillFontFaceItems();
        break;
    case 2:
        gallery_->SetHeight(172);
        fillBarcodes(0, 0);
        break;
    case 3:
        gallery_->SetHeight(100);
        fillBarcodes(1000, 1);
        break;
    default: break;
    }
    gallery_->ShowScrollBar(true);
}

void CFontFaceCombo::FillFontFaceItems() {
    items_->AddLabel(QStringLiteral("Recently Used Fonts"));
    items_->AddLabel(QStringLiteral("All Fonts"));
    for (const QString& face : CFontDescHolder::Instance().Enumerate()) {
        if (face == QLatin1String("Arial") || face == QLatin1String("Tahoma")) {
            auto recent = std::make_unique<CGalleryItemFontFace>(face, true);
            recent->SetData(face);
            items_->InsertItem(1, std::move(recent));
        }
        auto item = std::make_unique<CGalleryItemFontFace>(face, true);
        item->SetData(face);
        items_->AddItem(std::move(item));
    }
}

CFontSizeCombo::CFontSizeCombo(RibbonModel* bars, int id) : CRibbonOwnControl(bars), id_(id) {
    items_ = GalleryItems::CreateItems(bars_, id);
    items_->SetItemSize(QSize(0, 18));
    bar_ = std::make_unique<PopupBar>(bars_);
    gallery_ = new GalleryControl(id, items_.get());
    gallery_->SetControlSize(QSize(42, 400));
    gallery_->SetResizable(false, true);
    bar_->AddGallery(gallery_);
    for (int s : RibbonFontSizes()) items_->AddItem(std::make_unique<CGalleryItemFontSize>(s));
    gallery_->SetCheckedTest([this](const GalleryItemBase* item) { return item->GetData().toInt() == GetFontSize(); });
    QObject::connect(gallery_, &GalleryControl::executed, this, [this](GalleryItemBase* item) {
        if (control_) {
            control_->text = item->GetCaption();
            bars_->NotifyChanged(control_);
        }
        bars_->Trigger(id_);
    });
}

void CFontSizeCombo::Attach(Control* control) {
    CRibbonOwnControl::Attach(control);
    if (!control) return;
    control->style = -1;
    control->width = 55;
}

int CFontSizeCombo::GetFontSize() const {
    // "%d" from the start: blanks, an optional sign, digits.
    const QString text = control_ ? control_->text : QString();
    int i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    const int start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
    const int digits = i;
    while (i < text.size() && text.at(i).isDigit() && i - digits < 9) ++i;
    if (i == digits) return 12;
    return text.mid(start, i - start).toInt();
}

void CFontSizeCombo::SetFontSize(int size) {
    if (IsDroppedDown() || !control_) return;
    control_->text = size > 0 ? QString::number(size) : QString();
    bars_->NotifyChanged(control_);
}

// The gallery's own id names it on the ribbon; its items carry the commands.
CGalleryDrawingTool::CGalleryDrawingTool(RibbonModel* bars, int /*id*/, const int* ids, int count, int imageId,
                                         int itemWidth, int itemHeight)
    : CRibbonOwnControl(bars), ids_(ids, ids + std::max(0, count)), image_id_(imageId),
      item_size_(itemWidth, itemHeight) {}

void CGalleryDrawingTool::Attach(Control* control) {
    control_ = control;
    if (!control) return;
    control->gallery.clear();
    for (int id : ids_) control->gallery.push_back({id, CaptionOf(id), id});
    control->width = ControlSize().width();
    bars_->NotifyChanged(control);
}

const std::vector<int>& CLanguagePopup::LanguageOrder() {
    static const std::vector<int> kOrder = {ID_LANGUAGE_ENGLISH,
                                            ID_LANGUAGE_KOREAN,
                                            ID_LANGUAGE_JAPANESE,
                                            ID_LANGUAGE_CHINESE_SIMPLIFIED,
                                            ID_LANGUAGE_CHINESE_TRADITIONAL,
                                            ID_LANGUAGE_SPANISH,
                                            ID_LANGUAGE_FRENCH,
                                            ID_LANGUAGE_PORTUGUESE,
                                            ID_LANGUAGE_PERSIAN,
                                            ID_LANGUAGE_RUSSIAN,
                                            ID_LANGUAGE_ARABIC};
    return kOrder;
}

CLanguagePopup::CLanguagePopup(RibbonModel* bars) : CRibbonOwnControl(bars) {
    bar_ = std::make_unique<PopupBar>(bars_);
    for (int id : LanguageOrder()) bar_->AddButton(id, CaptionOf(id), IconOf(id));
    bar_->SetCustomizable(false);
}

void CLanguagePopup::Recaption() {
    for (int id : LanguageOrder())
        if (auto* b = qobject_cast<QAbstractButton*>(bar_->ControlOf(id))) b->setText(CaptionOf(id));
}

void CLanguagePopup::SetCurrent(int id) {
    current_ = id;
    for (int lang : LanguageOrder())
        if (auto* b = qobject_cast<QAbstractButton*>(bar_->ControlOf(lang))) {
            b->setCheckable(true);
            b->setChecked(lang == id);
        }
}

CObjectAlignPopup::CObjectAlignPopup(RibbonModel* bars) : CRibbonOwnControl(bars) {
    bar_ = std::make_unique<PopupBar>(bars_);
    bar_->AddLabel(LookupResText(2263));
    for (int id : {ID_BRING_TO_FRONT, ID_BRING_FORWARD, ID_SEND_BACKWARD, ID_SEND_TO_BACK})
        bar_->AddButton(id, LookupResText(id), IconOf(id));
    bar_->AddLabel(LookupResText(2262));
    auto subOf = [this](std::initializer_list<int> ids) {
        auto* sub = new PopupBar(bars_);
        for (int id : ids) {
            if (id == 0) sub->AddSeparator();
            else sub->AddButton(id, LookupResText(id), IconOf(id));
        }
        sub->SetCustomizable(false);
        return sub;
    };
    bar_->AddButtonPopup(
        ID_ALIGN_MENU, LookupResText(ID_ALIGN_MENU), IconOf(ID_ALIGN_MENU),
        subOf({ID_ALIGN_LEFT, ID_ALIGN_RIGHT, 0, ID_ALIGN_TOP, ID_ALIGN_BOTTOM, 0, ID_SPACE_EVENLY_HORIZONTALLY,
               ID_SPACE_EVENLY_VERTICALLY, 0, ID_CENTRE_HORIZONTALLY, ID_CENTRE_VERTICALLY}));
    bar_->AddButtonPopup(ID_TURN_MENU, LookupResText(ID_TURN_MENU), IconOf(ID_TURN_MENU),
                         subOf({ID_TURN_90, ID_TURN_270, 0, ID_MIRROR_LEFT_RIGHT, ID_MIRROR_TOP_BOTTOM}));
    bar_->SetCustomizable(false);
}

CObjectFontOptionPopup::CObjectFontOptionPopup(RibbonModel* bars) : CRibbonOwnControl(bars) {
    bar_ = std::make_unique<PopupBar>(bars_);
    for (int id : {ID_FONT_SCALE_96, ID_FONT_SCALE_72}) bar_->AddButton(id, LookupResText(id), IconOf(id));
    bar_->SetCustomizable(false);
}
