// The chip and contactless encoding set-up dialogs: one template for both,
// the plug-in's settings file read and written, the project fields bound as
// input and output, and the rules where the two dialogs differ.
#include "issuing/EncodingSetupDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include "core/MsgBoxes.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "platform/HandlerSlot.h"
#include "platform/Profile.h"

using namespace brelo;

namespace {

// Each dialog has its own set of ids; only IDC_USE_PLUGIN is shared, so code that serves both
// dialogs takes the other ids from IdsOf.
enum : int {
    IDD_CONTACT = 2129,
    IDD_CONTACTLESS = 2130,
    IDC_USE_PLUGIN = 1663,
    IDC_GRID_CONTACT = 1939,
    IDC_GRID_CONTACTLESS = 1940,
    IDC_SKIP_CONTACT = 1709,
    IDC_SKIP_CONTACTLESS = 1710,
    IDC_SETUP_CONTACT = 1539,
    IDC_SETUP_CONTACTLESS = 1542,
    IDC_OK_CONTACT = 1538,
    IDC_OK_CONTACTLESS = 1541,
    IDC_CANCEL_CONTACT = 1537,
    IDC_CANCEL_CONTACTLESS = 1540,
};

constexpr int kPictureKind = 11;

// IdsOf fills this by position, and since all five members are int a swapped pair would still
// compile. Keep the order grid, skip, setup, ok, cancel in both places.
struct Ids {
    int grid, skip, setup, ok, cancel;
};
Ids IdsOf(bool contactless) {
    if (contactless) return {IDC_GRID_CONTACTLESS, IDC_SKIP_CONTACTLESS, IDC_SETUP_CONTACTLESS, IDC_OK_CONTACTLESS,
                             IDC_CANCEL_CONTACTLESS};
    return {IDC_GRID_CONTACT, IDC_SKIP_CONTACT, IDC_SETUP_CONTACT, IDC_OK_CONTACT, IDC_CANCEL_CONTACT};
}

DialogTemplate EncodingTemplate(bool contactless) {
    const Ids ids = IdsOf(contactless);
    DialogTemplate t;
    t.id = contactless ? IDD_CONTACTLESS : IDD_CONTACT;
    t.caption = contactless ? u"Set Contactless Card Encoding" : u"Set Contact Card Encoding";
    t.cx = 290;
    t.cy = 232;
    // The grid is only a Custom placeholder here; OnInitDialog attaches m_grid to the same id and
    // fills it.
    t.controls = {
        {Ctl::CheckBox, IDC_USE_PLUGIN,
         contactless ? u"Use Contactless Card Plugin Encoding" : u"Use Contact Card Plugin Encoding", 10, 8, 180, 10},
        {Ctl::CheckBox, ids.skip, u"Skip electricity supply", 196, 8, 90, 10},
        {Ctl::Static, IDC_STATIC, u"Please select the field type and check the field", 10, 24, 270, 8},
        {Ctl::Custom, ids.grid, u"", 10, 36, 270, 164},
        {Ctl::Button, ids.setup, u"Setup", 10, 208, 60, 16},
        {Ctl::Button, ids.ok, u"OK", 154, 208, 60, 16},
        {Ctl::Button, ids.cancel, u"CANCEL", 220, 208, 60, 16},
    };
    return t;
}

std::string Local(const QString& path) { return path.toStdString(); }

// A directory also counts as missing, because isFile holds for regular files only.
bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The lines of a settings file as text (UTF-16LE with its mark, else UTF-8),
// each cut to 1023 characters; false when it cannot be opened.
bool ReadTextLines(const QString& path, QStringList& lines) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray raw = f.readAll();
    QString text;
    // Two bytes of mark are skipped and the rest is halved into 16-bit units, so an odd last byte
    // is dropped: 9 raw bytes give (9 - 2) / 2 = 3 characters.
    if (raw.startsWith("\xFF\xFE")) {
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    } else {
        text = QString::fromUtf8(raw.startsWith("\xEF\xBB\xBF") ? raw.mid(3) : raw);
    }
    lines.clear();
    for (QString l : text.split(u'\n')) {
        // Splitting at the line feed leaves the carriage return of a CR LF pair on the line, so it
        // is taken off before the length cut.
        if (l.endsWith(u'\r')) l.chop(1);
        lines << l.left(1023);
    }
    return true;
}

// N of a "[Field<N>" line (its leading digits; 0 without any).
int FieldNumber(const QString& line) {
    int n = 0;
    // Index 6 is the first character after "[Field", so "[Field12]" gives 1, then 12. The limit is
    // tested before each digit is added, so the largest result is 999999999, which still fits an
    // int.
    for (int i = 6; i < line.size() && line[i].isDigit() && n < 100000000; ++i) n = n * 10 + line[i].digitValue();
    return n;
}

// A missing key comes back as the empty default, so callers see a missing value and an empty one
// alike. ValidateFields relies on this for "I/O".
QString Profile(const QString& section, const char16_t* key, const QString& path, int limit) {
    return QString::fromStdU16String(
               GetPrivateProfileString(section.toStdU16String(), key, u"", Local(path)))
        .left(limit);
}

// The slot is a function-local static, built at first use, so SetEditorLauncher and
// OpenInTextEditor share one object whatever the start-up order of other statics.
brelo::HandlerSlot<bool(const QString&)>& Launcher() {
    static brelo::HandlerSlot<bool(const QString&)> slot;
    return slot;
}

// The user's editor ($VISUAL, $EDITOR, else the desktop's opener).
bool StartTextEditor(const QString& path) {
    QStringList command;
    for (const char* var : {"VISUAL", "EDITOR"}) {
        // An unset or blank variable splits into an empty list and the next one is tried. The
        // value may carry options: "myedit -w" becomes the program "myedit" with the arguments
        // "-w" and the path.
        command = QProcess::splitCommand(QString::fromLocal8Bit(qgetenv(var)));
        if (!command.isEmpty()) break;
    }
    if (command.isEmpty()) command << QStringLiteral("xdg-open");
    const QString program = command.takeFirst();
    command << path;  // one argument, whatever it holds
    // The editor runs detached: true means that it was started, not that the user has finished
    // editing.
    return QProcess::startDetached(program, command);
}

}  // namespace

QString JoinEncodingEntries(const QStringList& entries) { return entries.join(u'#'); }

QStringList SplitEncodingEntries(const QString& list) {
    QStringList entries = list.split(u'#');
    // Splitting an empty string yields one empty entry, and removing it makes an empty stored list
    // come back as no entries. Only one trailing empty entry is removed; empty entries further in
    // are kept.
    if (!entries.isEmpty() && entries.last().isEmpty()) entries.removeLast();
    return entries;
}

EditorLauncher SetEditorLauncher(EditorLauncher launcher) { return Launcher().Set(std::move(launcher)); }

bool OpenInTextEditor(const QString& path) { return Launcher().Ask(StartTextEditor, path); }

CEncodingSetupDlg::CEncodingSetupDlg(bool contactless, QWidget* parent)
    : Dialog(EncodingTemplate(contactless), parent), m_contactless(contactless) {}

CContactCardDlg::CContactCardDlg(QWidget* parent) : CEncodingSetupDlg(false, parent) {}
CContactlessCardDlg::CContactlessCardDlg(QWidget* parent) : CEncodingSetupDlg(true, parent) {}

// The pointers lead straight into g_BreloDB, so a write through them changes the open project at
// once. iniPath is a copy, taken anew at each call.
EncodingSetupRefs CEncodingSetupDlg::Refs() const {
    CBreloDB& db = g_BreloDB;
    if (m_contactless)
        return {&db.m_rf_setup, &db.m_rf_fields, &db.m_rf_outputs, &db.m_rf_power_skip, QString(db.m_rf_ini_path)};
    return {&db.m_ic_setup, &db.m_ic_fields, &db.m_ic_outputs, &db.m_ic_power_skip, QString(db.m_ic_ini_path)};
}

bool CEncodingSetupDlg::OnInitDialog() {
    const Ids ids = IdsOf(m_contactless);
    const EncodingSetupRefs r = Refs();
    CheckDlgButton(IDC_USE_PLUGIN, *r.setup == 1 ? BST_CHECKED : BST_UNCHECKED);
    // Only the exact text "true" ticks the box; "True", "1" or a missing key leave it clear. The
    // settings file decides here, and the project's flag is brought into line with it as soon as
    // the dialog opens.
    const bool skip = Profile(QStringLiteral("Option"), u"PowerSkip", r.iniPath, 60000) == u"true";
    CheckDlgButton(ids.skip, skip ? BST_CHECKED : BST_UNCHECKED);
    *r.powerSkip = skip ? 1 : 0;

    m_grid.Attach(*this, ids.grid);
    m_grid.SetMaxCols(4);
    const char16_t* heads[] = {u"Field Name", u"Type", u"Input", u"Output"};
    const int widths[] = {20, 10, 10, 10};
    for (int c = 1; c <= 4; ++c) {
        // The grid works on a current cell: SetRow and SetCol must come before the SetText or
        // SetType call meant for that cell. Row 0 holds the headings, and fields start at row 1.
        m_grid.SetRow(0), m_grid.SetCol(c), m_grid.SetText(QString::fromUtf16(heads[c - 1]));
        m_grid.SetColWidth(c, widths[c - 1]);
    }
    const QStringList inputs = SplitEncodingEntries(*r.inputs);
    const QStringList outputs = SplitEncodingEntries(*r.outputs);
    // Only the part before the first "|" is compared, so "Name|Integer|100" ticks the row "Name"
    // whatever its type.
    auto listed = [](const QStringList& entries, const QString& name) {
        for (const QString& e : entries)
            if (e.section(u'|', 0, 0) == name) return true;
        return false;
    };
    QStringList names;
    // The stored count is clamped before it is used as a loop bound, so a negative or oversized
    // value cannot drive the index outside 0 to kMaxDesignFields - 1.
    const int n = std::clamp(g_BreloDB.m_binding_len, 0, kMaxDesignFields);
    for (int i = 0; i < n; ++i) {
        const BindingEntry& b = g_BreloDB.m_bindings[static_cast<std::size_t>(i)];
        // Bindings of kind 11 get no row, so they can be neither ticked nor stored as encoding
        // fields. Grid rows therefore do not match binding indexes; rows are matched by name.
        if (b.kind != kPictureKind) names << QString(b.field_name);
    }
    m_grid.SetMaxRows(static_cast<int>(names.size()));
    for (int row = 1; row <= names.size(); ++row) {
        const QString& name = names[row - 1];
        m_grid.SetRow(row);
        m_grid.SetCol(1), m_grid.SetText(name), m_grid.SetLock(true);
        // "String" is the starting type of each row; the loop over the stored entries below
        // replaces it where a type was saved.
        m_grid.SetCol(2), m_grid.SetTypeComboBox(QStringLiteral("String\tInteger"), false),
            m_grid.SetText(QStringLiteral("String"));
        // A check box cell holds its state as the text "1" or "0", which is what the checks and
        // the OK button compare.
        m_grid.SetCol(3), m_grid.SetTypeCheckBox(), m_grid.SetText(QString::number(listed(inputs, name) ? 1 : 0));
        m_grid.SetCol(4), m_grid.SetTypeCheckBox(), m_grid.SetText(QString::number(listed(outputs, name) ? 1 : 0));
    }
    // The stored types, inputs first, then outputs.
    for (const QStringList* list : {&inputs, &outputs}) {
        for (const QString& e : *list) {
            // A field in both lists ends with its output type, as that list is read last: input
            // "Id|String|100" and output "Id|Integer|100" show Integer. A name without a row is
            // passed over.
            const QString name = e.section(u'|', 0, 0);
            const QString type = e.section(u'|', 1, 1);
            if (type != u"String" && type != u"Integer") continue;
            for (int row = 1; row <= m_grid.GetMaxRows(); ++row) {
                if (m_grid.GetCellText(1, row) != name) continue;
                m_grid.SetRow(row), m_grid.SetCol(2), m_grid.SetText(type);
                break;
            }
        }
    }
    return true;
}

void CEncodingSetupDlg::OnSetup() {
    // The editor changes the file behind the dialog, so nothing from it is cached; ValidateFields
    // reads it again when OK is pressed.
    const QString path = Refs().iniPath;
    if (FileExists(path)) OpenInTextEditor(path);
    else ShowErrorMsgBox(LookupMsgText("M0092"));
}

// Compares the plug-in's "[Field<N>" sections with the ticks in the grid, not with the stored
// lists, which OnOKButton replaces only afterwards. Returns 1 when all pass, also when the file
// has no such section; otherwise one message box is shown and 0 returned.
int CEncodingSetupDlg::ValidateFields() {
    const QString path = Refs().iniPath;
    if (!FileExists(path)) return ShowErrorMsgBox(LookupMsgText("M0092")), 0;
    QStringList lines;
    if (!ReadTextLines(path, lines)) return ShowErrorMsgBox(LookupMsgText("M0093")), 0;
    int first = -1;
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("[Field"))) continue;
        const int n = FieldNumber(line);
        if (first < 0) first = n;
        else if (n <= first) return ShowErrorMsgBox(LookupMsgText("M0094")), 0;
        const QString section = QStringLiteral("Field%1").arg(n);
        const QString field = Profile(section, u"Field", path, 2047);
        const QString io = Profile(section, u"I/O", path, 2047);
        // A section without "I/O" counts as input. Any text other than "Input" or "Output" sets
        // neither flag, so no tick can make that section good.
        const bool input = io.isEmpty() || io == u"Input";
        const bool output = io == u"Output";
        bool matched = false, good = false;
        // The search goes on past a row that matches by name but lacks the right tick, so with
        // duplicate names one suitably ticked row is enough.
        for (int row = 1; row <= m_grid.GetMaxRows() && !good; ++row) {
            if (m_grid.GetCellText(1, row) != field) continue;
            matched = true;
            good = (input && m_grid.GetCellText(3, row) == u"1") || (output && m_grid.GetCellText(4, row) == u"1");
        }
        // A contact plug-in field that no project field carries is allowed;
        // every contactless plug-in field needs a ticked project field.
        const bool refused = m_contactless ? !good : (matched && !good);
        if (refused) return ShowErrorMsgBox(LookupMsgText("M0095")), 0;
    }
    return 1;
}

// Copies the type chosen in the grid into the plug-in's file for output fields. With "Id" ticked
// as output and set to Integer, the section whose Field is "Id" gets Type=Integer; a field ticked
// only as input keeps its Type.
int CContactlessCardDlg::WriteOutputTypes() {
    const QString path = Refs().iniPath;
    if (!FileExists(path)) return ShowErrorMsgBox(LookupMsgText("M0092")), 0;
    QStringList lines;
    if (!ReadTextLines(path, lines)) return ShowErrorMsgBox(LookupMsgText("M0093")), 0;
    // The loop walks lines read beforehand, so the writes to the same file inside it do not
    // disturb the walk.
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("[Field"))) continue;
        const QString section = QStringLiteral("Field%1").arg(FieldNumber(line));
        const QString field = Profile(section, u"Field", path, 99);
        for (int row = 1; row <= m_grid.GetMaxRows(); ++row) {
            if (m_grid.GetCellText(4, row) != u"1" || m_grid.GetCellText(1, row) != field) continue;
            WritePrivateProfileString(section.toStdU16String(), u"Type", m_grid.GetCellText(2, row).toStdU16String(),
                                      Local(path));
            break;
        }
    }
    return 1;
}

void CEncodingSetupDlg::OnOKButton() {
    const Ids ids = IdsOf(m_contactless);
    const EncodingSetupRefs r = Refs();
    // Turning the plug-in off skips validation, so the dialog can be closed this way even when the
    // settings file is missing.
    if (IsDlgButtonChecked(IDC_USE_PLUGIN) != BST_CHECKED) {
        r.inputs->clear();
        r.outputs->clear();
        *r.setup = 0;
        EndDialog(IDOK);
        return;
    }
    // Validation stands before the first write, so a refusal leaves the lists and the settings
    // file as they were and the dialog open for correction.
    if (!ValidateFields()) return;
    const bool skip = IsDlgButtonChecked(ids.skip) == BST_CHECKED;
    *r.powerSkip = skip ? 1 : 0;
    WritePrivateProfileString(u"Option", u"PowerSkip", skip ? u"true" : u"false", Local(r.iniPath));
    // A row ticked twice goes into both lists, for example as "Id|Integer|100". With no row ticked
    // both stay empty and the set-up is stored as 0, although the plug-in box is on.
    QStringList inputs, outputs;
    for (int row = 1; row <= m_grid.GetMaxRows(); ++row) {
        const QString entry = m_grid.GetCellText(1, row) + u'|' + m_grid.GetCellText(2, row) + QStringLiteral("|100");
        if (m_grid.GetCellText(3, row) == u"1") inputs << entry;
        if (m_grid.GetCellText(4, row) == u"1") outputs << entry;
    }
    *r.inputs = JoinEncodingEntries(inputs);
    *r.outputs = JoinEncodingEntries(outputs);
    *r.setup = inputs.isEmpty() && outputs.isEmpty() ? 0 : 1;
    // For the contactless dialog this hook writes the output types; the base version does nothing.
    AfterLists();
    g_BreloDB.SaveCBPOrTell();
    EndDialog(IDOK);
}

bool CEncodingSetupDlg::OnCommand(int id, int code) {
    (void)code;
    // Only the ids of this dialog's own variant are handled. Everything else, the check boxes
    // included, returns false, and their state is read when OK is pressed.
    const Ids ids = IdsOf(m_contactless);
    if (id == ids.setup) return OnSetup(), true;
    if (id == ids.ok) return OnOKButton(), true;
    if (id == ids.cancel) return EndDialog(IDCANCEL), true;
    return false;
}
