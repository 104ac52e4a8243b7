// The "Image Edit" dialog: the zoom, rotation, light and position of a
// record's picture in its object, worked out with the printer library,
// written back as the record's ten-integer "<field>_CONFIG" text and
// optionally rendered again into the picture file.
#include "properties/ImageEditDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <cstring>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "database/RecordGrid.h"
#include "printlib/BreloCommander.h"
#include "database/EmptyDevice.h"
#include "properties/KeyControls.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/Utils.h"
#include "platform/TextQt.h"
#include "platform/MulDiv.h"

namespace {

// Lets the user adjust one picture inside its frame and stores the result as differences from the
// design. Init loads the design's settings and the saved ones through the printer library, and
// Open then loads the pixels and must come after it. Handlers change working_, DisplayValues
// merges it with design_ into display_, Adjust makes the rotated and lit picture, and Layout
// places it on screen. Zooms are in hundredths of a percent, so 10000 is 100 %, and scale_ uses
// the same base for the preview. Apply writes one record and may render the file, while Apply All
// writes the settings to the selected records.
QString Name(int id) { return QStringLiteral("c%1").arg(id); }

// The edits are read from their first 11 characters.
int ReadInt(const QString& text) { return brelo::LeadingInt(text.left(11)); }

// Brings any angle into 0 to 359: -90 becomes 270 and 450 becomes 90. The loop is needed because %
// keeps the sign of a negative number.
int Normalise(int v) {
    while (v < 0) v += 360;
    return v % 360;
}

}  // namespace

// ----------------------------------------------------------------- texts

QString CImageEditDlg::ZoomText(int a) {
    // Drops trailing zeros: 10000 gives "100", 12350 gives "123.5" and 10005 gives "100.05". The
    // last needs the two-digit padding, or it would read as "100.5".
    if (a % 100 == 0) return QString::number(a / 100);
    if (a % 10 != 0) return QStringLiteral("%1.%2").arg(a / 100).arg(a % 100, 2, 10, QChar(u'0'));
    return QStringLiteral("%1.%2").arg(a / 100).arg(a % 100 / 10);
}

// Reads a percentage into hundredths without floating point, so "123.456" gives 12345 because
// digits after the second decimal are ignored. Reading stops at the first other character. Empty
// or unreadable text counts as 0 and comes out as the lower limit, 1000 (10 %).
int CImageEditDlg::ParseZoom(const QString& input) {
    const QString text = input.left(15);
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    long long whole = 0;
    int decimals = 0, fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (!c.isDigit()) break;
        // The cap at each digit keeps a long number from growing without bound; the final clamp
        // would cut it to 100000 anyway.
        if (!point) whole = std::min<long long>(whole * 10 + c.digitValue(), 100000000);
        else if (decimals < 2) {
            fraction = fraction * 10 + c.digitValue();
            ++decimals;
        }
    }
    // No decimal: times 100; one: times 10; two: as it is.
    const long long v = decimals == 0 ? whole * 100 : decimals == 1 ? whole * 100 + fraction * 10 : whole * 100 + fraction;
    return int(std::clamp<long long>(v, 1000, 100000));
}

// Snaps a typed angle to a quarter turn. 134 gives 90, 135 gives 180 and 225 gives 270, while 0 to
// 44 and 271 to 359 give 0.
int CImageEditDlg::SnapEditRotation(int degrees) {
    const int v = Normalise(degrees);
    if (v >= 45 && v <= 134) return 90;
    if (v >= 135 && v <= 224) return 180;
    if (v >= 225 && v <= 270) return 270;
    return 0;
}

// Works like SnapEditRotation, but the borders lie one degree higher: 135 gives 90 here and 180
// there, and 225 gives 180 here and 270 there. Text already snapped by the edit handler passes
// through unchanged.
int CImageEditDlg::SnapApplyRotation(int degrees) {
    const int v = Normalise(degrees);
    if (v >= 45 && v <= 135) return 90;
    if (v >= 136 && v <= 225) return 180;
    if (v >= 226 && v <= 270) return 270;
    return 0;
}

// The text holds slots 2 to 9 and then 16 and 17 of the block, in that order. Slots 10 to 15 steer
// the dialog and its caller and are never stored in the record.
QString CImageEditDlg::ConfigText(const ImageSettingsBlock& b) {
    return QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8;%9;%10")
        .arg(b[2]).arg(b[3]).arg(b[4]).arg(b[5]).arg(b[6]).arg(b[7]).arg(b[8]).arg(b[9]).arg(b[16]).arg(b[17]);
}

// ----------------------------------------------------------------- set-up

CImageEditDlg::CImageEditDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Image Edit"));
    // The four records start as zeros with request set, before any of them is handed to the
    // library. The zero width and height also make Layout return early until Init has filled them.
    for (UnitInfo2* r : {&design_, &saved_, &working_, &display_}) {
        std::memset(r, 0, sizeof(*r));
        r->request = 2;
    }
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(13);
    setFont(tahoma);
    struct Row { int bar, edit, label; const char* caption; int lo, hi; };
    // Each row ties a bar to its edit and label by id. The zoom bar runs from 10 % to 1000 % in
    // hundredths; the light bars run from 0 to 100 and need the ToBar and FromBar conversions.
    const Row rows[] = {
        {1906, 1738, 1966, "Brightness", 0, 100}, {1907, 1739, 1967, "Contrast", 0, 100},
        {1912, 1857, 2109, "Zoom", 1000, 100000}, {1911, 1827, 2084, "Rotate", 0, 270},
    };
    for (const Row& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), this);
        label->setObjectName(Name(r.label));
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(Name(r.bar));
        bar->setRange(r.lo, r.hi);
        auto* edit = new CIEdit(this);
        edit->setObjectName(Name(r.edit));
        // The filter makes leaving an edit apply its text, just as Return does.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::returnPressed, this, [this, id = r.edit] { OnEditApplied(id); });
        connect(bar, &QScrollBar::sliderReleased, this, [this, bar, id = r.bar] { OnScroll(id, bar->sliderPosition()); });
        // Qt emits actionTriggered after moving sliderPosition but before updating value, so the
        // position is what must be read. Slider drags are skipped here and handled once, on
        // release, which spares a new rotation and light pass for each pixel of movement.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, id = r.bar](int action) {
            if (action == QAbstractSlider::SliderMove) return;
            OnScroll(id, bar->sliderPosition());
        });
    }
    auto* portrait = new QCheckBox(QStringLiteral("Auto Portrait"), this);
    portrait->setObjectName(Name(1637));
    auto* effect = new QCheckBox(QStringLiteral("Auto Effect"), this);
    effect->setObjectName(Name(1636));
    // The clicked signal comes from the user only, so the setChecked calls elsewhere in this class
    // don't start these handlers.
    connect(portrait, &QCheckBox::clicked, this, [this] { OnAutoPortrait(); });
    connect(effect, &QCheckBox::clicked, this, [this] { OnAutoEffect(); });
    const std::pair<int, const char*> buttons[] = {
        {1592, "Set as Saved"}, {1590, "Set as Default"}, {1521, "Apply All"}, {1520, "Apply"}, {1526, "Cancel"},
    };
    for (const auto& [id, caption] : buttons) {
        auto* b = new CIButton(QString::fromUtf8(caption), this);
        b->setObjectName(Name(id));
        // Without this, Return in an edit would also press a button, since QDialog makes its push
        // buttons automatic defaults.
        b->setAutoDefault(false);
        // The id is copied into the lambda by name because a structured binding can't be captured
        // directly before C++20.
        connect(b, &QPushButton::clicked, this, [this, id = id] {
            switch (id) {
            case 1592: OnSetAsSaved(); break;
            case 1590: OnSetAsDefault(); break;
            case 1521: OnApplyAll(); break;
            case 1520: OnApply(); break;
            default: reject(); break;
            }
        });
    }
    top_ = new QFrame(this);
    top_->setObjectName(Name(1980));
    top_->setFrameShape(QFrame::HLine);
    bottom_ = new QFrame(this);
    bottom_->setObjectName(Name(1981));
    bottom_->setFrameShape(QFrame::HLine);
    // Tab ring: the four edits, then the buttons.
    QWidget* ring[] = {Edit(1738), Edit(1739), Edit(1857), Edit(1827), findChild<QWidget*>(Name(1592)),
                       findChild<QWidget*>(Name(1590)), findChild<QWidget*>(Name(1521)),
                       findChild<QWidget*>(Name(1520)), findChild<QWidget*>(Name(1526))};
    for (int i = 0; i + 1 < 9; ++i) setTabOrder(ring[i], ring[i + 1]);
    setMinimumSize(306, 374);
    resize(420, 560);
}

CImageEditDlg::~CImageEditDlg() { Release(); }

CIEdit* CImageEditDlg::Edit(int id) const { return findChild<CIEdit*>(Name(id)); }
QScrollBar* CImageEditDlg::Bar(int id) const { return findChild<QScrollBar*>(Name(id)); }
QCheckBox* CImageEditDlg::Box(int id) const { return findChild<QCheckBox*>(Name(id)); }

// Returns 1 when the design, the field and the saved settings are all loaded, and 0 at the first
// step that fails. The picture path is set as the field's value before the unit is read, so the
// unit information is asked for with this picture in place.
int CImageEditDlg::Init(const QString& designPath, const QString& fieldName, const QString& picturePath,
                        const ImageSettingsBlock& block) {
    field_ = fieldName.left(255);
    path_ = picturePath.left(1023);
    // orig_ keeps the block as it was passed in; block_ is the copy that the handlers change.
    orig_ = block;
    block_ = block;
    if (OpenEmptyDevice() != 0) {
        CloseEmptyDevice();
        return 0;
    }
    lib_ = EmptyDeviceLibrary();
    if (!lib_) return 0;
    const std::u16string design = designPath.toStdU16String(), name = field_.toStdU16String(),
                         picture = path_.toStdU16String();
    if (lib_->OpenDocument(design.c_str()) != 0) return 0;
    if (lib_->SetFieldValue(name.c_str(), picture.c_str()) != 0) return 0;
    if (lib_->GetFieldLinkedUnitInfo2(name.c_str(), &design_, 0) != 0) return 0;
    if (!(design_.flags & 1)) design_.flags |= 1;
    if (lib_->GetUnitInfo2Direct(&design_) != 0) return 0;
    lib_->GetUnitInfo2Direct(&design_);
    saved_ = design_;
    display_ = design_;
    // The slots are 2 brightness, 3 contrast, 4 rotation, 5 zoom for both axes, 6 arrangement, 7
    // and 8 offsets, 9 zoom method, 16 Auto Portrait and 17 Auto Effect. OnApply and OnApplyAll
    // must fill the same slots.
    saved_.brightness = int16_t(block[2]);
    saved_.contrast = int16_t(block[3]);
    saved_.rotation = block[4];
    saved_.zoomX = saved_.zoomY = block[5];
    saved_.arrangement = uint16_t(block[6]);
    saved_.offsetX = block[7];
    saved_.offsetY = block[8];
    saved_.zoomMethod = uint8_t(block[9]);
    working_ = saved_;
    // Saved offsets are relative to the design, working offsets are measured from the frame's
    // corner. With a design offset of 100 and a saved 20, working_ holds 120, and applying
    // subtracts 100 to store 20 again.
    working_.offsetX += design_.offsetX;
    working_.offsetY += design_.offsetY;
    saved_.autoPortrait = working_.autoPortrait = block[16];
    saved_.autoEffect = working_.autoEffect = block[17];
    // Slot 15 remembers the last reset: 1 after "Set as Saved", 2 after "Set as Default", 0 for
    // neither. Slot 14 is set only by Apply All.
    block_[14] = block_[15] = 0;
    return 1;
}

// Needs a successful Init first, which supplies the path and the unit records. If the picture
// can't be loaded, the dialog is rejected after the message and the result is false.
bool CImageEditDlg::Open() {
    if (!kit_.Load(path_)) {
        ShowErrorMsgBox(LookupMsgText("M0067"));
        reject();
        return false;
    }
    pixels_ = kit_.Image();
    // The order matters: Adjust needs the merged rotation, EffectiveZoom needs the size of the
    // rotated picture, and the second merge needs the zoom that EffectiveZoom has just found.
    DisplayValues();
    Adjust();
    EffectiveZoom();
    DisplayValues();
    ShowValues();
    Layout();
    Edit(1857)->setFocus();
    Edit(1857)->selectAll();
    // 52 is 0x34, whose two halves both select free placement in Layout. For other arrangements
    // the stored offsets may not match what is seen, so they are taken from the position Layout
    // has just computed, and saved_ gets them relative to the design.
    if (working_.arrangement != 52) {
        PositionToOffsets();
        saved_.offsetX = working_.offsetX - design_.offsetX;
        saved_.offsetY = working_.offsetY - design_.offsetY;
    }
    if (working_.autoEffect) {
        Box(1636)->setChecked(true);
        for (int id : {1906, 1907}) Bar(id)->setEnabled(false);
        for (int id : {1738, 1739}) Edit(id)->setEnabled(false);
    }
    // With Auto Portrait on, the library decides zoom and place. Its answer is read back into
    // working_, and the edit shows that zoom relative to the design's.
    if (working_.autoPortrait) {
        Box(1637)->setChecked(true);
        SendAndRead();
        DisplayValues();
        Layout();
        portraitZoom_ = PortraitZoom();
        Edit(1857)->setText(ZoomText(portraitZoom_));
    }
    return true;
}

// ----------------------------------------------------------------- values

void CImageEditDlg::EffectiveZoom() {
    // Finds the zoom at which the design alone would show the picture. Methods 0 and 2 fit the
    // width, method 1 the height, and method 3 keeps the design's own zoom. A 600 pixel wide
    // picture in a 300 wide unit gives 5000, or 50 %. Call it after Adjust, because a quarter turn
    // swaps width and height.
    const int w = working_picture_.width(), h = working_picture_.height();
    int z = 0;
    switch (design_.zoomMethod) {
    case 0: case 2: z = w > 0 ? int(int64_t(design_.width) * 10000 / w) : 0; break;
    case 1: z = h > 0 ? int(int64_t(design_.height) * 10000 / h) : 0; break;
    case 3: z = design_.zoomX; break;
    default: z = 0; break;
    }
    design_.zoomX = design_.zoomY = z;
}

void CImageEditDlg::DisplayValues() {
    // Builds what is drawn from the user's changes and the design's own settings. Size and unit id
    // come from the design, while offsets and arrangement come from working_ as they are.
    display_ = working_;
    display_.width = design_.width;
    display_.height = design_.height;
    display_.unitId = design_.unitId;
    // In Auto Portrait the zoom in working_ is already the full zoom, so only the rotation is
    // added to the design's.
    if (Box(1637) && Box(1637)->isChecked()) {
        display_.rotation = design_.rotation + working_.rotation;
    } else {
        int b = design_.brightness + working_.brightness;
        int c = design_.contrast + working_.contrast;
        // Outside Auto Portrait the user's zoom is a factor on the design's: 5000 with 20000 gives
        // 10000, so half size doubled is full size.
        const int zoom = int(int64_t(design_.zoomX) * working_.zoomX / 10000);
        display_.zoomX = display_.zoomY = zoom;
        display_.rotation = design_.rotation + working_.rotation;
        b = b >= 255 ? 255 : b < -255 ? -256 : b;
        c = std::clamp(c, -100, 100);
        // With Auto Effect on, the light values in working_ are used alone; the sums with the
        // design's values are thrown away.
        if (working_.autoEffect == 1) {
            b = working_.brightness;
            c = working_.contrast;
        }
        display_.brightness = int16_t(b);
        display_.contrast = int16_t(c);
    }
    display_.rotation = Normalise(display_.rotation);
}

void CImageEditDlg::Adjust() {
    if (pixels_.isNull()) return;
    // Each pass starts again from the untouched pixels_. Working on the last result instead would
    // add up turns and light changes with each call.
    kit_.SetImage(pixels_);
    kit_.Rotate(display_.rotation);
    // DisplayValues must run before this method, since rotation and light are taken from display_.
    kit_.Light(display_.brightness, display_.contrast);
    working_picture_ = kit_.Image();
    Layout();
}

QRect CImageEditDlg::PreviewArea() const {
    // The preview is the strip between the two separator lines, so those must be placed before
    // this is asked. In a very low window the height stops at 0 instead of going negative.
    const int top = top_ ? top_->geometry().bottom() + 2 : 0;
    const int bottom = bottom_ ? bottom_->geometry().top() - 2 : height();
    return QRect(0, top, width(), std::max(0, bottom - top));
}

void CImageEditDlg::Layout() {
    if (display_.unitId == -1) return;
    const QRect area = PreviewArea();
    const int W = area.width(), H = area.height(), w = display_.width, h = display_.height;
    if (w <= 0 || h <= 0) return;
    // At least 32 pixels stay free on each side of the frame. If the unit fits, it is shown at
    // full size; otherwise the tighter ratio wins. A 712 x 400 unit in a 420 x 300 area gets
    // min(356/712, 236/400) = 0.5, a 356 x 200 frame and a scale_ of 5000.
    if (w <= W - 64 && h <= H - 64) {
        scale_ = 10000;
        frame_ = QRect(area.left() + (W - w) / 2, area.top() + (H - h) / 2, w, h);
    } else {
        const double s = std::min(double(W - 64) / w, double(H - 64) / h);
        const int fw = int(w * s), fh = int(h * s);
        frame_ = QRect(area.left() + (W - fw) / 2, area.top() + (H - fh) / 2, fw, fh);
        // scale_ stays at 1 or more because the mouse handlers and PositionToOffsets divide by it.
        scale_ = std::max(1, int(s * 10000));
    }
    if (working_picture_.isNull()) return;
    // Picture pixels are multiplied by the zoom and then by the preview scale. With both at 5000,
    // an 800 pixel wide picture is drawn 200 wide. The 64-bit product keeps large zooms from
    // overflowing.
    const int pw = int(int64_t(display_.zoomX) * scale_ / 10000 * working_picture_.width() / 10000);
    const int ph = int(int64_t(display_.zoomY) * scale_ / 10000 * working_picture_.height() / 10000);
    int x = frame_.left(), y = frame_.top();
    // The low half of the arrangement places the picture across: 0 left, 1 centred, 2 right,
    // anything else by offset. The high half does the same downwards. The + 1 in the right and
    // bottom cases is there because QRect::right() and bottom() name the last pixel inside.
    switch (display_.arrangement & 0x0F) {
    case 0: break;
    case 1: x = frame_.left() + (frame_.width() - pw) / 2; break;
    case 2: x = frame_.right() + 1 - pw; break;
    default: x = frame_.left() + brelo::MulDiv(display_.offsetX, scale_, 10000); break;
    }
    switch (display_.arrangement & 0xF0) {
    case 0x00: break;
    case 0x10: y = frame_.top() + (frame_.height() - ph) / 2; break;
    case 0x20: y = frame_.bottom() + 1 - ph; break;
    default: y = frame_.top() + brelo::MulDiv(display_.offsetY, scale_, 10000); break;
    }
    picture_ = QRect(x, y, pw, ph);
    update();
}

// Shows the user's own changes from working_, not the merged values in display_. Setting the bars
// from code doesn't call OnScroll, which listens to user actions only.
void CImageEditDlg::ShowValues() {
    Edit(1738)->setText(QString::number(working_.brightness));
    Bar(1906)->setValue(BrightnessToBar(working_.brightness));
    Edit(1739)->setText(QString::number(working_.contrast));
    Bar(1907)->setValue(ContrastToBar(working_.contrast));
    Edit(1857)->setText(ZoomText(working_.zoomX));
    Bar(1912)->setValue(std::clamp(working_.zoomX, 1000, 100000));
    Edit(1827)->setText(QString::number(working_.rotation));
    Bar(1911)->setValue(Normalise(working_.rotation));
}

void CImageEditDlg::SendAndRead() {
    if (!lib_) return;
    // The library's answer replaces working_ as a whole. Set all fields that should count before
    // calling, and set again afterwards those that must not follow the library.
    lib_->SetUnitInfo2(&working_);
    lib_->GetUnitInfo2Direct(&working_);
}

int CImageEditDlg::PortraitZoom() const {
    // Turns the full zoom of Auto Portrait into a factor on the design's zoom: 5000 against 2500
    // gives 20000, shown as "200". A design zoom of 0 gives 0, which OnEditApplied takes as no
    // value.
    return design_.zoomX > 0 ? int(int64_t(working_.zoomX) * 10000 / design_.zoomX) : 0;
}

// Changes the zoom while the picture point at the frame's centre stays put. With a width of 400,
// an offset of 100 and a zoom going from 10000 to 20000, the new offset is 200 - (200 - 100) * 2 =
// 0. The offsets must be computed before the old zoom is overwritten. Method 3 marks the zoom as
// given explicitly.
void CImageEditDlg::ZoomAboutCentre(int zx, int zy) {
    const double w = design_.width, h = design_.height;
    if (working_.zoomX > 0) working_.offsetX = int(w / 2 - int((w / 2 - working_.offsetX) * (double(zx) / working_.zoomX)));
    if (working_.zoomY > 0) working_.offsetY = int(h / 2 - int((h / 2 - working_.offsetY) * (double(zy) / working_.zoomY)));
    working_.zoomMethod = 3;
    working_.zoomX = zx;
    working_.zoomY = zy;
}

// Reverses the offset step of Layout: at a scale_ of 5000, a picture 30 screen pixels right of the
// frame's edge gets an offset of 60. Layout must have run, as picture_ and frame_ are its results.
void CImageEditDlg::PositionToOffsets() {
    if (scale_ <= 0) return;
    working_.offsetX = brelo::MulDiv(picture_.left() - frame_.left(), 10000, scale_);
    working_.offsetY = brelo::MulDiv(picture_.top() - frame_.top(), 10000, scale_);
}

// ----------------------------------------------------------------- handlers

void CImageEditDlg::OnEditApplied(int id) {
    // Runs on Return and also when the focus leaves the edit, so it can be called with text that
    // hasn't changed.
    CIEdit* edit = Edit(id);
    const bool portrait = Box(1637)->isChecked();
    switch (id) {
    case 1738: case 1739: {
        const int v = ReadInt(edit->text());
        if (id == 1738) {
            working_.brightness = int16_t(std::clamp(v, -256, 255));
            Bar(1906)->setValue(BrightnessToBar(working_.brightness));
        } else {
            working_.contrast = int16_t(std::clamp(v, -100, 100));
            Bar(1907)->setValue(ContrastToBar(working_.contrast));
        }
        DisplayValues();
        Adjust();
        break;
    }
    case 1827: {
        // The snapped angle goes back into the edit, so typing 100 shows 90. The turned picture
        // has to exist before EffectiveZoom measures it, and the values are merged again
        // afterwards because the design zoom may have changed.
        const int v = SnapEditRotation(ReadInt(edit->text()));
        edit->setText(QString::number(v));
        Bar(1911)->setValue(v);
        working_.rotation = v;
        DisplayValues();
        Adjust();
        EffectiveZoom();
        if (portrait) SendAndRead();
        DisplayValues();
        Layout();
        portraitZoom_ = portrait ? PortraitZoom() : 0;
        if (portrait) Edit(1857)->setText(ZoomText(portraitZoom_));
        edit->selectAll();
        break;
    }
    case 1857: {
        // Entering a zoom ends Auto Portrait. The library is told first, then working_ gets the
        // factor last shown, so that the zoom about the centre starts from a factor and not from
        // the full zoom.
        if (portrait) {
            Box(1637)->setChecked(false);
            working_.autoPortrait = 0;
            if (lib_) lib_->SetUnitInfo2(&working_);
            const int z = portraitZoom_ ? portraitZoom_ : ParseZoom(edit->text());
            working_.zoomX = working_.zoomY = z;
            SendAndRead();
        }
        const int z = ParseZoom(edit->text());
        ZoomAboutCentre(z, z);
        DisplayValues();
        edit->setText(ZoomText(z));
        Bar(1912)->setValue(z);
        Layout();
        break;
    }
    default: break;
    }
}

void CImageEditDlg::OnScroll(int id, int position) {
    // Positions are rounded down to a step: 90 degrees for rotation, 10 % for zoom and 5 for the
    // light bars. A zoom position of 12345 becomes 12000, and a rotation of 200 becomes 180.
    const int step = id == 1911 ? 90 : id == 1912 ? 1000 : 5;
    QScrollBar* bar = Bar(id);
    const int v = std::clamp(position / step * step, bar->minimum(), bar->maximum());
    // The rounded value is put back on the bar. This emits no actionTriggered, so the handler
    // doesn't call itself.
    bar->setValue(v);
    switch (id) {
    case 1906:
        working_.brightness = int16_t(BrightnessFromBar(v));
        Edit(1738)->setText(QString::number(working_.brightness));
        DisplayValues();
        Adjust();
        break;
    case 1907:
        working_.contrast = int16_t(ContrastFromBar(v));
        Edit(1739)->setText(QString::number(working_.contrast));
        DisplayValues();
        Adjust();
        break;
    case 1911:
        working_.rotation = v;
        Edit(1827)->setText(QString::number(v));
        DisplayValues();
        Adjust();
        // A quarter turn changes which side of the picture meets the frame, so the design's fitted
        // zoom is worked out again after Adjust.
        EffectiveZoom();
        if (Box(1637)->isChecked()) {
            SendAndRead();
            Layout();
            portraitZoom_ = PortraitZoom();
            Edit(1857)->setText(ZoomText(portraitZoom_));
        } else {
            portraitZoom_ = 0;
        }
        break;
    case 1912:
        if (Box(1637)->isChecked()) {
            SendAndRead();
            const int z = ParseZoom(Edit(1857)->text());
            working_.zoomX = working_.zoomY = z;
            SendAndRead();
        }
        ZoomAboutCentre(v, v);
        DisplayValues();
        Edit(1857)->setText(ZoomText(v));
        Layout();
        break;
    default: break;
    }
}

void CImageEditDlg::OnAutoPortrait() {
    const bool on = Box(1637)->isChecked();
    working_.autoPortrait = on ? 1 : 0;
    if (lib_) lib_->SetUnitInfo2(&working_);
    if (on) {
        // Reading back after the switch fetches the library's zoom and position; the edit then
        // shows that zoom as a factor on the design's.
        if (lib_) lib_->GetUnitInfo2Direct(&working_);
        DisplayValues();
        Layout();
        portraitZoom_ = PortraitZoom();
        Edit(1857)->setText(ZoomText(portraitZoom_));
    } else {
        // Until now working_ held a full zoom, while the edit shows a factor on the design's.
        // Taking the factor over keeps the meaning that DisplayValues expects once the box is off.
        const int z = ParseZoom(Edit(1857)->text());
        working_.zoomX = working_.zoomY = z;
        SendAndRead();
        // Passing the current zoom leaves the offsets where they are, apart from rounding; what it
        // changes is the zoom method, which becomes 3.
        ZoomAboutCentre(working_.zoomX, working_.zoomY);
        EffectiveZoom();
        DisplayValues();
        Layout();
    }
}

void CImageEditDlg::OnAutoEffect() {
    const bool on = Box(1636)->isChecked();
    working_.autoEffect = on ? 1 : 0;
    // The library's brightness and contrast come back in working_ and are copied to the controls.
    // Those stay disabled while the effect is on, so the user can't change values that are not
    // applied by hand.
    SendAndRead();
    Edit(1738)->setText(QString::number(working_.brightness));
    Bar(1906)->setValue(BrightnessToBar(working_.brightness));
    Edit(1739)->setText(QString::number(working_.contrast));
    Bar(1907)->setValue(ContrastToBar(working_.contrast));
    for (int id : {1906, 1907}) Bar(id)->setEnabled(!on);
    for (int id : {1738, 1739}) Edit(id)->setEnabled(!on);
    DisplayValues();
    Adjust();
}

void CImageEditDlg::OnSetAsSaved() {
    // saved_ keeps offsets relative to the design, so the design's are added again, as in Init.
    // The library is not asked here.
    working_ = saved_;
    working_.offsetX = saved_.offsetX + design_.offsetX;
    working_.offsetY = saved_.offsetY + design_.offsetY;
    working_.width = design_.width;
    working_.height = design_.height;
    EffectiveZoom();
    // The boxes must be set before DisplayValues, which looks at the Auto Portrait box to choose
    // how to merge.
    Box(1637)->setChecked(saved_.autoPortrait != 0);
    Box(1636)->setChecked(saved_.autoEffect != 0);
    for (int id : {1906, 1907}) Bar(id)->setEnabled(!saved_.autoEffect);
    for (int id : {1738, 1739}) Edit(id)->setEnabled(!saved_.autoEffect);
    DisplayValues();
    ShowValues();
    Adjust();
    block_[15] = 1;
}

void CImageEditDlg::OnSetAsDefault() {
    // Only this dialog's copy of the design is reset. The zoom of 10000 lasts for zoom method 3;
    // for methods 0 to 2 the EffectiveZoom call below replaces it with the fitted zoom.
    design_.brightness = 0;
    design_.contrast = 0;
    design_.zoomX = design_.zoomY = 10000;
    working_.rotation = 0;
    working_.autoPortrait = working_.autoEffect = 0;
    Box(1637)->setChecked(false);
    Box(1636)->setChecked(false);
    for (int id : {1906, 1907}) Bar(id)->setEnabled(true);
    for (int id : {1738, 1739}) Edit(id)->setEnabled(true);
    SendAndRead();
    // The 2 makes OnApply store zero offsets and OnApplyAll store a full set of defaults. A later
    // drag or "Set as Saved" replaces it.
    block_[15] = 2;
    Adjust();
    EffectiveZoom();
    // SendAndRead has overwritten working_ with the library's answer, so the neutral values are
    // set after it: factor 100 %, no light change, and the design's own offsets, zoom method and
    // arrangement.
    working_.zoomX = working_.zoomY = 10000;
    working_.brightness = working_.contrast = 0;
    working_.offsetX = design_.offsetX;
    working_.offsetY = design_.offsetY;
    working_.zoomMethod = design_.zoomMethod;
    working_.arrangement = design_.arrangement;
    working_.rotation = 0;
    DisplayValues();
    ShowValues();
    Adjust();
}

void CImageEditDlg::OnApply() {
    ImageSettingsBlock& b = block_;
    // The values come from the edits' text, and the rotation is snapped once more in case the text
    // is not a quarter turn.
    b[2] = ReadInt(Edit(1738)->text());
    b[3] = ReadInt(Edit(1739)->text());
    b[4] = SnapApplyRotation(ReadInt(Edit(1827)->text()));
    b[6] = working_.arrangement;
    b[16] = Box(1637)->isChecked() ? 1 : 0;
    b[17] = Box(1636)->isChecked() ? 1 : 0;
    // With Auto Portrait on, the full zoom from the library is stored; otherwise the factor in the
    // edit is.
    b[5] = b[16] ? working_.zoomX : ParseZoom(Edit(1857)->text());
    // With Auto Effect on, the light values are not stored, so the record carries only the switch.
    if (b[17]) b[2] = b[3] = 0;
    b[7] = b[15] == 2 ? 0 : working_.offsetX - design_.offsetX;
    b[8] = b[15] == 2 ? 0 : working_.offsetY - design_.offsetY;
    b[9] = working_.zoomMethod;
    b[10] = 1;
    // A nonzero slot 12, which this class never sets, leaves the picture file untouched.
    if (b[12] == 0) RenderFile();
    if (!g_BreloDB.m_card_db || !g_BreloDB.m_card_db->IsOpen()) g_BreloDB.OpenDB();
    SQLiteWrapper* db = g_BreloDB.m_card_db.get();
    const QString table = g_BreloDB.m_tbl_name.str();
    if (!db || db->GetRecordCount(table) <= 0) {
        ShowErrorMsgBox(LookupMsgText("M0068"));
        // The dialog stays open here, since neither accept nor reject is called.
        return;
    }
    // A failing write is reported by the database layer itself.
    db->UpdateCell(table, SettingsColumn(), 10, recordIndex_, ConfigText(b));
    Release();
    accept();
}

// The picture settings live beside the table column the field is bound to,
// whatever that column is named.
QString CImageEditDlg::SettingsColumn() const {
    // A field bound to the column PHOTO is stored in PHOTO_CONFIG. Without a bound column, the
    // field's own name is used.
    const QString column = g_BreloDB.BoundColumn(field_);
    return (column.isEmpty() ? field_ : column) + QStringLiteral("_CONFIG");
}

void CImageEditDlg::OnApplyAll() {
    ImageSettingsBlock& b = block_;
    b[10] = 0;
    b[11] = 1;
    b[14] = 1;
    // After "Set as Default" the controls are not read at all; the block gets neutral values and
    // the design's arrangement and zoom method.
    if (b[15] == 2) {
        b[2] = b[3] = b[4] = 0;
        b[5] = 10000;
        b[6] = design_.arrangement;
        b[7] = b[8] = 0;
        b[9] = design_.zoomMethod;
        b[16] = b[17] = 0;
    } else {
        b[2] = ReadInt(Edit(1738)->text());
        b[3] = ReadInt(Edit(1739)->text());
        b[4] = SnapApplyRotation(ReadInt(Edit(1827)->text()));
        // The zoom is taken from the bar, whose range already holds it between 1000 and 100000,
        // and not from the edit's text.
        b[5] = Bar(1912)->value();
        b[6] = working_.arrangement;
        b[7] = working_.offsetX - design_.offsetX;
        b[8] = working_.offsetY - design_.offsetY;
        b[9] = working_.zoomMethod;
        b[16] = working_.autoPortrait;
        b[17] = working_.autoEffect;
        if (b[17]) b[2] = b[3] = 0;
    }
    RecordGrid* grid = g_BreloDB.m_grid;
    // Without grid rows nothing is written and the dialog stays open, but the block is already
    // filled.
    if (!grid || grid->GetMaxRows() <= 0) return;
    // The row numbers of column 0 (the grid row where it holds none).
    auto number = [grid](int row) {
        grid->SetRow(row);
        grid->SetCol(0);
        bool ok = false;
        const int n = grid->GetText().toInt(&ok);
        return ok && n > 0 ? n : row;
    };
    QList<int> rows;
    // The search starts at 0 and ends when the grid returns no row above 0. The active row is
    // added after the selected ones, so it is written even with nothing selected, and twice with
    // the same text if it is also selected.
    for (int r = grid->GetNextSelRow(0); r > 0; r = grid->GetNextSelRow(r)) rows << number(r);
    rows << number(grid->GetActiveRow() + 1);
    if (!g_BreloDB.OpenDB()) return;
    SQLiteWrapper* db = g_BreloDB.m_card_db.get();
    const QString table = g_BreloDB.m_tbl_name.str();
    for (int row : rows) {
        // The number shown in the grid counts over the whole table, so the page's first number is
        // subtracted before the record's index is looked up.
        const int index = GetIndexColumnValue(row - g_BreloDB.m_page_first);
        if (db) db->UpdateCell(table, SettingsColumn(), 10, index, ConfigText(b));
    }
    if (!rows.isEmpty()) g_BreloDB.ShowRecord(rows.front());
    Release();
    accept();
}

// ----------------------------------------------------------------- output

void CImageEditDlg::RenderFile() {
    const int zx = saved_.zoomX, zy = saved_.zoomY;
    // A zoom of 0 (an unknown zoom method) cannot size the output: the
    // picture file stays as it is.
    if (zx <= 0 || zy <= 0 || working_picture_.isNull()) return;
    // The output covers the frame in picture pixels at the saved zoom: a 300 wide frame at 5000
    // gives 600 pixels. Rendering at this size avoids shrinking the picture to the frame's own
    // size.
    const int outW = int(int64_t(saved_.width) * 10000 / zx), outH = int(int64_t(saved_.height) * 10000 / zy);
    if (outW <= 0 || outH <= 0) return;
    uint32_t back = 0xFFFFFF;
    // The fill colour starts as white, then the side's background is tried, and the unit's own
    // background wins over both. The value holds red in its lowest byte, then green, then blue.
    if (!lib_ || lib_->ExGetBackColor(saved_.side, &back) != 0) back = 0xFFFFFF;
    if (saved_.ownBackground) back = saved_.ownBackColor;
    QColor fill(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF));
    // A picture with a transparent colour index is filled with that palette colour instead,
    // whichever background was chosen. The alpha bits are set so that the fill is opaque.
    if (kit_.TransparentIndex() >= 0) fill = QColor::fromRgb(pixels_.color(kit_.TransparentIndex()) | 0xFF000000u);
    QImage out(outW, outH, QImage::Format_RGB888);
    out.fill(fill);
    const int pw = working_picture_.width(), ph = working_picture_.height();
    int w = 0, h = 0;
    // Sizes the picture in frame units: method 0 fits the width and 1 the height, both keeping the
    // proportions, 2 stretches to the frame, and anything else uses the working zoom. An empty
    // picture side gives 0 instead of a division by zero.
    switch (working_.zoomMethod) {
    case 0: w = saved_.width; h = pw ? int(int64_t(ph) * saved_.width / pw) : 0; break;
    case 1: h = saved_.height; w = ph ? int(int64_t(pw) * saved_.height / ph) : 0; break;
    case 2: w = saved_.width; h = saved_.height; break;
    default:
        w = int(int64_t(pw) * working_.zoomX / 10000);
        h = int(int64_t(ph) * working_.zoomY / 10000);
        break;
    }
    int x = 0, y = 0;
    // Uses the same arrangement halves as Layout, but in frame units, without the preview scale.
    switch (working_.arrangement & 0x0F) {
    case 0: break;
    case 1: x = (saved_.width - w) / 2; break;
    case 2: x = saved_.width - w; break;
    default: x = working_.offsetX; break;
    }
    switch (working_.arrangement & 0xF0) {
    case 0x00: break;
    case 0x10: y = (saved_.height - h) / 2; break;
    case 0x20: y = saved_.height - h; break;
    default: y = working_.offsetY; break;
    }
    // Position and size are raised by the same factor as the output, so the picture keeps its
    // place in the frame. Parts beyond the edge are cut off by the painter.
    const QRect target(int(int64_t(x) * 10000 / zx), int(int64_t(y) * 10000 / zy), int(int64_t(w) * 10000 / zx),
                       int(int64_t(h) * 10000 / zy));
    {
        // The painter lives in its own block, so painting on the image has ended before it is
        // saved.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, working_picture_);
    }
    // This writes over the picture file itself, in the format its extension names. Rotation and
    // light are already in working_picture_ and so become part of the file.
    kit_.SaveRendered(out, path_, CxxImage::FormatOfExtension(path_));
}

void CImageEditDlg::Release() {
    // Once both images are null, Adjust and RenderFile return early and painting skips the
    // picture. RenderFile must therefore run before this. Repeated calls do no harm, as when the
    // destructor follows an accepted dialog.
    working_picture_ = QImage();
    pixels_ = QImage();
}

// ----------------------------------------------------------------- window

void CImageEditDlg::resizeEvent(QResizeEvent*) {
    const int W = width(), H = height();
    const int editW = 60, rowH = 24, x0 = 8;
    // Each row lists label, bar and edit; the bar takes the width left between the other two.
    const int ids[4][3] = {{1966, 1906, 1738}, {1967, 1907, 1739}, {2109, 1912, 1857}, {2084, 1911, 1827}};
    for (int i = 0; i < 4; ++i) {
        const int y = 8 + i * (rowH + 4);
        findChild<QWidget*>(Name(ids[i][0]))->setGeometry(x0, y, 80, rowH);
        findChild<QWidget*>(Name(ids[i][2]))->setGeometry(W - 8 - editW, y, editW, rowH);
        findChild<QWidget*>(Name(ids[i][1]))->setGeometry(x0 + 84, y + 4, W - 8 - editW - 8 - (x0 + 84), rowH - 8);
    }
    int y = 8 + 4 * (rowH + 4);
    Box(1637)->setGeometry(x0, y, 130, rowH);
    Box(1636)->setGeometry(x0 + 140, y, 130, rowH);
    y += rowH + 4;
    QWidget* saved = findChild<QWidget*>(Name(1592));
    QWidget* def = findChild<QWidget*>(Name(1590));
    const int bw = 110, gap = 8;
    saved->setGeometry((W - 2 * bw - gap) / 2, y, bw, rowH + 2);
    def->setGeometry((W - 2 * bw - gap) / 2 + bw + gap, y, bw, rowH + 2);
    y += rowH + 8;
    top_->setGeometry(0, y, W, 2);
    // The button row is placed from the window's lower edge upwards, so extra height goes to the
    // preview.
    const int by = H - 8 - (rowH + 2);
    const int aw = 90;
    int bx = (W - 3 * aw - 2 * gap) / 2;
    for (int id : {1521, 1520, 1526}) {
        findChild<QWidget*>(Name(id))->setGeometry(bx, by, aw, rowH + 2);
        bx += aw + gap;
    }
    bottom_->setGeometry(0, by - 8 - 2, W, 2);
    // Both separator lines must be in place before this call, because PreviewArea reads their
    // positions.
    Layout();
    update();
}

void CImageEditDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    const QRect area = PreviewArea();
    p.setClipRect(area);
    if (!working_picture_.isNull()) p.drawImage(picture_, working_picture_);
    // Outside the frame the preview fades towards the button face.
    QRegion outside = QRegion(area).subtracted(QRegion(frame_));
    QColor veil = face;
    // The alpha works out at 125 of 255, so the parts of the picture outside the frame stay
    // visible at about half strength.
    veil.setAlpha(63 * 256 * 255 / 32768);
    for (const QRect& r : outside) p.fillRect(r, veil);
    QPen pen(QColor(0, 0, 0xFF));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen is one pixel larger than its rectangle, so the
    // rectangle is made smaller to stay on the frame.
    p.drawRect(frame_.adjusted(0, 0, -1, -1));
}

bool CImageEditDlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut)
        for (int id : {1738, 1739, 1857, 1827})
            if (watched == Edit(id)) OnEditApplied(id);
    // The event is passed on after the text is applied, so the edit still handles its loss of
    // focus.
    return QDialog::eventFilter(watched, e);
}

void CImageEditDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !PreviewArea().contains(e->position().toPoint())) return;
    if (e->buttons() & Qt::RightButton) return;
    drag_ = true;
    const QPoint at = e->position().toPoint();
    // The start point is kept in frame units, not screen pixels, so that the drag distance can be
    // added to the offsets directly.
    dragStart_ = QPoint(brelo::MulDiv(at.x(), 10000, scale_), brelo::MulDiv(at.y(), 10000, scale_));
    // An aligned picture may have offsets that don't match its place. Taking them from the screen
    // position first keeps it from jumping when the drag begins.
    if ((working_.arrangement & 0x0F) != 4) PositionToOffsets();
    dragOffX_ = working_.offsetX;
    dragOffY_ = working_.offsetY;
}

void CImageEditDlg::mouseMoveEvent(QMouseEvent* e) {
    if (!drag_ || !(e->buttons() & Qt::LeftButton)) return;
    Box(1637)->setChecked(false);
    working_.autoPortrait = 0;
    DisplayValues();
    // The first move of an aligned picture only switches to free placement (52, whose low half is
    // 4); the moves after it shift the offsets from their values at the press.
    if ((working_.arrangement & 0x0F) == 4) {
        const QPoint at = e->position().toPoint();
        working_.offsetX = dragOffX_ + brelo::MulDiv(at.x(), 10000, scale_) - dragStart_.x();
        working_.offsetY = dragOffY_ + brelo::MulDiv(at.y(), 10000, scale_) - dragStart_.y();
        // Without clearing this, a drag after "Set as Default" would be lost, because OnApply
        // would still store zero offsets.
        block_[15] = 0;
    } else {
        working_.arrangement = 52;
    }
    DisplayValues();
    // Only the position changes in a drag, so picture_ is moved directly with the same offset
    // formula as in Layout and keeps its size.
    picture_.moveTo(frame_.left() + brelo::MulDiv(working_.offsetX, scale_, 10000),
                    frame_.top() + brelo::MulDiv(working_.offsetY, scale_, 10000));
    update();
}

void CImageEditDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !(e->buttons() & Qt::RightButton)) drag_ = false;
}
