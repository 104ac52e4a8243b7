// The "Magnetic Setup" dialog: coercivity, mode and fill character, then
// per track its use, format, density and cell editor, over the design's
// magnetic tracks, with the state at opening brought back on Esc.
#include "properties/MagEditDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "properties/InputWidget.h"

namespace {

struct TrackIds { int index, check, format, density, length; const char* caption; const char* density_default; };
// In the dialog's order: ISO tracks 1 to 3, then the JIS track.
constexpr TrackIds kTracks[] = {
    {1, 1665, 1700, 1852, 76, "ISO Track 1", "210"},
    {2, 1666, 1702, 1853, 37, "ISO Track 2", "75"},
    {3, 1667, 1703, 1854, 104, "ISO Track 3", "210"},
    {0, 1664, 1688, 1785, 69, "JIS Track", "210"},
};

const TrackIds& Ids(int trackIndex) {
    for (const TrackIds& t : kTracks)
        if (t.index == trackIndex) return t;
    return kTracks[0];
}

int DefaultDensity(int trackIndex) { return trackIndex == 2 ? 75 : 210; }

QString FillShown(uint8_t c) { return QStringLiteral("'%1'").arg(c < 32 || c >= 128 ? QChar(u' ') : QChar(c)); }

}  // namespace

CDlgMagEdit::CDlgMagEdit(IMagDialogPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer) {
    setWindowTitle(QStringLiteral("Magnetic Setup"));
    // The set as it is now, for Cancel.
    MagTrackSet& set = GetMagTrackSet();
    for (int i = 0; i < 4; ++i)
        if (MagTrack* t = GetMagTrack(i)) saved_[size_t(i)] = std::make_unique<MagTrack>(*t);
    savedJis_ = set.GetJISOption();
    savedCoercivity_ = set.GetCoercivity();
    savedMode_ = set.GetMode();

    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    top->addLayout(head);
    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        controls_[id] = c;
        return c;
    };
    head->addWidget(new QLabel(QStringLiteral("Coercivity"), this), 0, 0);
    head->addWidget(combo(1695), 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Mode"), this), 0, 2);
    head->addWidget(combo(1696), 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Standard"), this), 1, 0);
    head->addWidget(combo(1701), 1, 1);
    auto* jisLabel = new QLabel(QStringLiteral("JIS Option : "), this);
    controls_[1992] = jisLabel;
    head->addWidget(jisLabel, 1, 2);
    head->addWidget(combo(1691), 1, 3);
    auto* fillRow = new QHBoxLayout;
    auto* autoFill = new QCheckBox(QStringLiteral("Automatically Fill to Empty Cell with"), this);
    controls_[1670] = autoFill;
    auto* fill = new QLineEdit(this);
    fill->setMaximumWidth(40);
    controls_[1755] = fill;
    auto* fillShown = new QLabel(this);
    controls_[1971] = fillShown;
    fillRow->addWidget(autoFill);
    fillRow->addWidget(fill);
    fillRow->addWidget(fillShown);
    fillRow->addStretch(1);
    top->addLayout(fillRow);

    auto* tracks = new QGridLayout;
    top->addLayout(tracks, 1);
    int row = 0;
    for (const TrackIds& t : kTracks) {
        auto* box = new QCheckBox(QString::fromUtf8(t.caption), this);
        controls_[t.check] = box;
        auto* editor = new CInputWidget(this, t.index, t.length);
        editor->setMinimumWidth(420);
        editors_[size_t(t.index)] = editor;
        auto* format = combo(t.format);
        auto* density = new QLineEdit(this);
        density->setMaximumWidth(60);
        controls_[t.density] = density;
        tracks->addWidget(box, row, 0);
        tracks->addWidget(editor, row, 1);
        tracks->addWidget(format, row, 2);
        tracks->addWidget(density, row, 3);
        tracks->addWidget(new QLabel(QStringLiteral("bpi"), this), row, 4);
        ++row;
        connect(box, &QCheckBox::clicked, this, [this, i = t.index] { OnTrackCheck(i); });
    }
    tracks->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    auto* encoding = new QPushButton(QStringLiteral("Encoding"), this);
    controls_[1066] = encoding;
    auto* ok = new QPushButton(QStringLiteral("&Apply && Close"), this);
    ok->setDefault(true);
    controls_[1] = ok;
    buttons->addStretch(1);
    buttons->addWidget(encoding);
    buttons->addWidget(ok);
    top->addLayout(buttons);
    connect(encoding, &QPushButton::clicked, this, [this] { OnEncoding(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(autoFill, &QCheckBox::clicked, this, [this] { OnAutoFill(); });
    connect(fill, &QLineEdit::editingFinished, this, [this] { OnFillKillFocus(); });
    connect(Combo(1696), qOverload<int>(&QComboBox::activated), this, [this] { OnModeChange(); });

    // Lists and values from the track set and the design's printer.
    const int model = printer_.PrinterModel();
    const bool smallModel = model == 2 || model == 4;
    const QString name = printer_.PrinterName();
    QComboBox* coercivity = Combo(1695);
    coercivity->addItems(smallModel ? QStringList{"Low", "High", "Auto"} : QStringList{"Low", "High", "Super", "Auto"});
    coercivity->setCurrentIndex(set.GetCoercivity() < coercivity->count() ? set.GetCoercivity() : -1);
    FillModes(false, true);
    Combo(1696)->setCurrentIndex(set.GetMode() < 2 ? set.GetMode() : -1);
    QComboBox* standard = Combo(1701);
    standard->addItem(QStringLiteral("ISO"));
    if (printer_.IsBreloPName(name)) standard->addItem(QStringLiteral("ISO Ballys"));
    if (MagTrack* t1 = GetMagTrack(1)) standard->setCurrentIndex(t1->GetStandard() < standard->count() ? t1->GetStandard() : -1);
    const bool jisOption = name.contains(QLatin1String("TAVI-B")) || name.contains(QLatin1String("TAVI-A"));
    if (jisOption)
        Combo(1691)->addItems({"Kanji O, Katakana O", "Kanji O, Katakana X", "Kanji X, Katakana O", "Kanji X, Katakana X"});
    Combo(1691)->setVisible(jisOption);
    jisLabel->setVisible(jisOption);
    if (smallModel) {
        for (const TrackIds& t : kTracks) {
            Control(t.format)->setEnabled(false);
            Control(t.density)->setEnabled(false);
        }
    } else {
        FillFormats(set.GetMode());
    }
    for (const TrackIds& t : kTracks) {
        MagTrack* track = GetMagTrack(t.index);
        const bool inUse = track && track->IsEnabled();
        Check(t.check)->setChecked(inUse);
        editors_[size_t(t.index)]->setEnabled(inUse);
        editors_[size_t(t.index)]->SetCellCount(track ? track->GetLength() : t.length);
        Edit(t.density)->setText(inUse && track->GetDensity() ? QString::number(track->GetDensity())
                                                              : QString::fromUtf8(t.density_default));
    }
    MagTrack* jis = GetMagTrack(0);
    if (jis && jis->IsEnabled()) {
        Combo(1691)->setCurrentIndex(set.GetJISOption() < Combo(1691)->count() ? set.GetJISOption() : -1);
        Combo(1696)->setCurrentIndex(0);
        if (!smallModel) FillFormats(0);
        for (int i : {1, 2, 3}) Check(Ids(i).check)->setChecked(false);
    } else {
        Combo(1691)->setCurrentIndex(Combo(1691)->count() ? 0 : -1);
    }
    if (MagTrack* t1 = GetMagTrack(1)) {
        autoFill->setChecked(t1->GetAutoFill() != 0);
        fill->setText(QStringLiteral("%1").arg(t1->GetFillChar(), 2, 16, QChar(u'0')).toUpper());
        ShowFill(t1->GetFillChar());
    }
    setTabOrder(coercivity, Combo(1696));
    setTabOrder(Combo(1696), autoFill);
    setTabOrder(autoFill, fill);
    QWidget* prev = fill;
    for (const TrackIds& t : kTracks) {
        setTabOrder(prev, Control(t.check));
        setTabOrder(Control(t.check), editors_[size_t(t.index)]);
        prev = editors_[size_t(t.index)];
    }
    setTabOrder(prev, encoding);
    setTabOrder(encoding, ok);
}

CDlgMagEdit::~CDlgMagEdit() {
    if (!saved_done_) SaveSettings();
}

QWidget* CDlgMagEdit::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}
QComboBox* CDlgMagEdit::Combo(int id) const { return qobject_cast<QComboBox*>(Control(id)); }
QCheckBox* CDlgMagEdit::Check(int id) const { return qobject_cast<QCheckBox*>(Control(id)); }
QLineEdit* CDlgMagEdit::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }
QCheckBox* CDlgMagEdit::TrackBox(int i) const { return Check(Ids(i).check); }
QComboBox* CDlgMagEdit::FormatList(int i) const { return Combo(Ids(i).format); }
QLineEdit* CDlgMagEdit::DensityEdit(int i) const { return Edit(Ids(i).density); }

void CDlgMagEdit::FillModes(bool normalOnly, bool misspelt) {
    QComboBox* mode = Combo(1696);
    mode->clear();
    mode->addItem(misspelt ? QStringLiteral("Nomal") : QStringLiteral("Normal"));
    if (!normalOnly) mode->addItem(QStringLiteral("Bitmode"));
}

void CDlgMagEdit::FillFormats(int mode) {
    const char* iso[3] = {"IATA", "ABA", "MINS"};
    for (int i = 0; i < 4; ++i) {
        QComboBox* list = FormatList(i);
        if (!list->isEnabled()) continue;
        list->clear();
        list->addItem(i == 0 ? QStringLiteral("JISII") : mode == 1 ? QStringLiteral("Bits") : QString::fromUtf8(iso[i - 1]));
        // Each list holds one format: it is the track's selection.
        list->setCurrentIndex(0);
    }
}

void CDlgMagEdit::ShowFill(uint8_t c) { qobject_cast<QLabel*>(Control(1971))->setText(FillShown(c)); }

void CDlgMagEdit::OnTrackCheck(int trackIndex) {
    MagTrack* t = GetMagTrack(trackIndex);
    const bool on = TrackBox(trackIndex)->isChecked();
    if (t) t->SetEnabled(on);
    editors_[size_t(trackIndex)]->setEnabled(on);
    editors_[size_t(trackIndex)]->update();
    if (trackIndex == 0) {
        if (on)
            for (int i : {1, 2, 3}) {
                TrackBox(i)->setChecked(false);
                OnTrackCheck(i);
            }
        FillModes(on, false);
        Combo(1696)->setCurrentIndex(0);
        FillFormats(0);
        return;
    }
    if (on && TrackBox(0)->isChecked()) {
        TrackBox(0)->setChecked(false);
        OnTrackCheck(0);
    }
}

void CDlgMagEdit::OnModeChange() {
    int mode = Combo(1696)->currentIndex();
    if (mode == 1 && TrackBox(0)->isChecked()) {
        TrackBox(0)->setChecked(false);
        OnTrackCheck(0);
        // The list now offers both modes again: the choice stays.
        Combo(1696)->setCurrentIndex(1);
    }
    mode = Combo(1696)->currentIndex();
    FillFormats(mode);
    for (CInputWidget* e : editors_) e->SetMode(mode);
}

void CDlgMagEdit::OnAutoFill() {
    const int on = Check(1670)->isChecked() ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        if (MagTrack* t = GetMagTrack(i)) t->SetAutoFill(on);
}

void CDlgMagEdit::OnFillKillFocus() {
    QLineEdit* edit = Edit(1755);
    const QString text = edit->text().toUpper();
    QString digits;
    for (QChar c : text)
        if (QStringLiteral("0123456789ABCDEF").contains(c)) digits += c;
    if (digits.size() > 2) digits = digits.right(2);
    if (!text.isEmpty()) edit->setText(digits);
    const uint8_t c = digits.isEmpty() ? uint8_t(32) : uint8_t(digits.toUInt(nullptr, 16) & 0xFF);
    for (int i = 0; i < 4; ++i)
        if (MagTrack* t = GetMagTrack(i)) t->SetFillChar(c);
    ShowFill(c);
}

void CDlgMagEdit::SaveSettings() {
    MagTrackSet& set = GetMagTrackSet();
    set.SetCoercivity(uint8_t(Combo(1695)->currentIndex()));
    set.SetMode(uint8_t(Combo(1696)->currentIndex()));
    for (const TrackIds& ids : kTracks) {
        MagTrack* t = GetMagTrack(ids.index);
        if (!t) continue;
        if (TrackBox(ids.index)->isChecked()) {
            t->SetEnabled(1);
            for (MagCell& c : t->GetCellList())
                if (!c.m_char) c.m_char = u' ';
            t->SetFormat(FormatList(ids.index)->currentIndex());
            t->SetStandard(Combo(1701)->currentIndex());
            t->SetDensity(std::max(0, DensityEdit(ids.index)->text().trimmed().toInt()));
            if (ids.index == 0) set.SetJISOption(Combo(1691)->count() ? Combo(1691)->currentIndex() : -1);
        } else {
            t->SetEnabled(0);
            t->SetFormat(ids.index == 0 ? 3 : ids.index - 1);
            t->SetStandard(0);
            t->SetDensity(DefaultDensity(ids.index));
            if (ids.index == 0) set.SetJISOption(0);
        }
    }
}

void CDlgMagEdit::OnEncoding() {
    SaveSettings();
    printer_.Encode();
}

void CDlgMagEdit::accept() {
    SaveSettings();
    saved_done_ = true;
    QDialog::accept();
}

void CDlgMagEdit::reject() {
    // Cancel changes nothing: the set goes back to its state at opening.
    MagTrackSet& set = GetMagTrackSet();
    for (int i = 0; i < 4; ++i)
        if (MagTrack* t = GetMagTrack(i); t && saved_[size_t(i)]) *t = *saved_[size_t(i)];
    set.SetJISOption(savedJis_);
    set.SetCoercivity(savedCoercivity_);
    set.SetMode(savedMode_);
    saved_done_ = true;
    QDialog::reject();
}
