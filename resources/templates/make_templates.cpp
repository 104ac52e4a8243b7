// Writes the new-project wizard's ready-made projects and pictures into the
// program folder:
//   Templates/<Name>/<Name>.cbd .cbp .db and <Name>_on.png / <Name>_off.png
//   TemplateImages/Type/, TemplateImages/Encoding/, TemplateImages/Design/
// Each project is made with the program's own writers: the design with the
// design document, the project file with the project database object, the
// card table with the SQL layer.
//   make_templates <program folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "database/CBreloDB.h"
#include "database/SQLiteWrapper.h"
#include "document/CDDoc.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/FieldList.h"
#include "platform/Profile.h"

namespace {

// One field of a template. Its position in the list is also its index in the design and its place
// among the card table's columns.
struct Field {
    const char16_t* name;
    bool barcode;
    // One value for each of the two sample rows in the card table. The first also fills the
    // barcode in the design. The values are read as Latin-1.
    const char* sample[2];
};

// The name serves as folder name, as file name and, with _tbl added, as table name, so it must
// suit all three uses and be unique among the templates.
struct TemplateSpec {
    const char* name;
    int orientation;  // 1 portrait, 2 landscape
    QColor colour;
    const char* title;
    std::vector<Field> fields;
};

const std::vector<TemplateSpec>& Specs() {
    static const std::vector<TemplateSpec> specs = {
        {"StaffBadge", 2, QColor(0x1f, 0x5f, 0xa8), "STAFF",
         {{u"Name", false, {"Ada Lindqvist", "Tomas Berg"}},
          {u"Department", false, {"Research", "Finance"}},
          {u"StaffNo", true, {"S-10040", "S-10041"}}}},
        {"StudentCard", 1, QColor(0x2e, 0x8b, 0x57), "STUDENT",
         {{u"Name", false, {"Mira Holm", "Jon Eklund"}},
          {u"Course", false, {"Engineering", "History"}},
          {u"StudentNo", true, {"2026-0117", "2026-0118"}}}},
        {"MemberCard", 2, QColor(0x8a, 0x2b, 0x6f), "MEMBER",
         {{u"Name", false, {"Lea Sund", "Karl Wik"}},
          {u"MemberNo", true, {"M-55210", "M-55211"}}}},
        {"AccessCard", 2, QColor(0xd0, 0x6a, 0x10), "ACCESS",
         {{u"Name", false, {"Nils Ahl", "Eva Lind"}},
          {u"CardId", false, {"0004711", "0004712"}}}},
    };
    return specs;
}

// The size of the design area by orientation. Only 1 gives portrait; other values fall to
// landscape, 1012 wide and 636 high.
QSize CardSize(int orientation) { return orientation == 1 ? QSize(636, 1012) : QSize(1012, 636); }

// Builds a text element and returns it to the caller, who puts it into the element list. A field
// of 0 or more ties the text to that field, while -1 leaves it as fixed text, as for the title.
CWObj* Text(const RectRecord& r, int size, uint32_t style, uint32_t color, const QString& text, int field) {
    TextPropsRecord props;
    props.size = size;
    props.style = style;
    props.color = color;
    CWObj* e = CreateElement(0, 1, 0, ET_TEXT, r, PenRecord{255, 1, 0}, FillRecord{0, 0xFFFFFF, 0}, props,
                             LaserRecord{});
    // The cast is unchecked and relies on the element having been made as ET_TEXT just above. The
    // barcode code below has the same bond between its type and its cast.
    auto* t = static_cast<CGTxt*>(e->GetGraphic());
    t->m_textColor = color;
    if (field >= 0) t->m_fieldIndex = field;
    t->SetText(text);
    return e;
}

// Puts red in the lowest byte and blue in the third, the reverse of the usual web order. The
// colour 1f 5f a8 of the first template becomes 0xA85F1F.
uint32_t Bgr(const QColor& c) { return uint32_t(c.blue()) << 16 | uint32_t(c.green()) << 8 | uint32_t(c.red()); }

// The fields and elements pass through program-wide lists, not through the document object alone.
// So only one design can be built at a time, and the lists must be emptied before the next
// template.
bool WriteDesign(const TemplateSpec& t, const QString& path) {
    CDDoc doc;
    doc.OnNewDocument();
    doc.Block().SetOrientation(static_cast<int16_t>(t.orientation));
    for (size_t i = 0; i < t.fields.size(); ++i) {
        auto* f = new CGFld;
        // The index equals the position in the template, and the elements below refer to a field
        // by that same number. Both loops must therefore run over the fields in the same order.
        f->m_index = static_cast<int>(i);
        f->SetName(t.fields[i].name);
        GetFieldList().AddTail(f);
    }
    RenumberFields();
    const QSize card = CardSize(t.orientation);
    const int w = card.width();
    TextPropsRecord plain;
    std::vector<CWObj*> elements;
    elements.push_back(CreateElement(0, 1, 0, ET_RECT, RectRecord{0, 0, w, 150}, PenRecord{255, 1, 0},
                                     FillRecord{1, Bgr(t.colour), 0}, plain, LaserRecord{}));
    elements.push_back(Text(RectRecord{40, 30, w - 40, 120}, 22, 1, 0xFFFFFF, QString::fromLatin1(t.title), -1));
    // The first field starts 50 below the coloured band, which ends at 150. A text takes 90 plus a
    // gap of 20, a barcode 150 plus 30. In the first template the texts start at 200 and 310 and
    // the barcode covers 420 to 570, inside the height of 636.
    int y = 200;
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const Field& f = t.fields[i];
        if (f.barcode) {
            // The limit of 620 matters only on a landscape card, where w - 40 is 972. On a
            // portrait card w is 636, so the barcode ends at 596 and keeps the same margin as the
            // texts.
            CWObj* code = CreateElement(0, 1, 0, ET_BARCODE, RectRecord{40, y, std::min(w - 40, 620), y + 150},
                                        PenRecord{255, 1, 0}, FillRecord{0, 0xFFFFFF, 0}, plain, LaserRecord{});
            auto* bar = static_cast<CGBar*>(code->GetGraphic());
            // Code 128 set A has no lower-case letters. The samples of the barcode fields use only
            // capitals, digits and hyphens, and new ones should stay within that set.
            bar->m_code = BarcodeCode::Code128A;
            bar->m_options = 1;
            bar->m_fieldIndex = static_cast<int>(i);
            bar->SetData(QString::fromLatin1(f.sample[0]).toStdU16String());
            elements.push_back(code);
            y += 180;
        } else {
            // The design shows the field's name as the text, not a sample value. The first field
            // is larger and has style 1, so the most important one should be listed first.
            elements.push_back(Text(RectRecord{40, y, w - 40, y + 90}, i == 0 ? 20 : 14, i == 0 ? 1 : 0, 0x202020,
                                    QString::fromUtf16(f.name), static_cast<int>(i)));
            y += 110;
        }
    }
    ElementLists.sides[0].main = elements;
    // The result is kept before the contents are deleted, so the cleaning up happens after a
    // failed save as well.
    const bool saved = doc.OnSaveDocument(path) == 1;
    doc.DeleteContents();  // the elements and fields belong to the document
    return saved;
}

bool WriteCardTable(const TemplateSpec& t, const QString& path) {
    SQLiteWrapper db;
    db.SetCardDatabase(true);
    if (!db.Open(path)) return false;
    const QString table = QuoteIdent(QString::fromLatin1(t.name) + QStringLiteral("_tbl"));
    // The three fixed columns come first, then one text column per field. In SQLite an INTEGER
    // PRIMARY KEY left out of an insert is numbered by the database, so the inserts below do not
    // mention INDEX_ and the rows get 1 and 2.
    QString columns = QStringLiteral("INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");
    QString names, marks;
    // The column names and the question marks grow in step, each with a leading comma, because
    // they follow fixed columns in the insert. For MemberCard the statement lists PRTMARK,
    // PRTINFO, Name, MemberNo with the values '', '', ?, ?.
    for (const Field& f : t.fields) {
        columns += QStringLiteral(", %1 TEXT").arg(QuoteIdent(QString::fromUtf16(f.name)));
        names += QStringLiteral(", ") + QuoteIdent(QString::fromUtf16(f.name));
        marks += QStringLiteral(", ?");
    }
    bool ok = db.ExecuteSQL(SqlQuery(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns)));
    // The two rows match the two samples of a field, so the count here and the array size must
    // change together. A failure, also of the table's creation, ends the loop.
    for (int row = 0; row < 2 && ok; ++row) {
        std::vector<SqlParam> values;
        for (const Field& f : t.fields) values.emplace_back(QString::fromLatin1(f.sample[row]));
        // The sample values are bound as parameters in field order and are not pasted into the
        // statement. The three texts are put in by one call of arg, so a percent sign in a name
        // would not be taken for another placeholder.
        ok = db.ExecuteSQL(SqlQuery(QStringLiteral("INSERT INTO %1 (PRTMARK, PRTINFO%2) VALUES ('', ''%3)")
                                        .arg(table, names, marks),
                                    std::move(values)));
    }
    db.Close();
    return ok;
}

bool WriteProjectFile(const TemplateSpec& t, const QString& folder) {
    const QString name = QString::fromLatin1(t.name);
    // The project object is shared by the whole program, so it is reset first; otherwise values of
    // the template before would end up in this file. The paths are made only after the folder and
    // name are set. The folder must end in a slash, because file names are added to it directly.
    g_BreloDB.ResetProject();
    g_BreloDB.m_project_dir = folder;
    g_BreloDB.m_project_name = name;
    g_BreloDB.MakeProjectPaths();
    g_BreloDB.m_backup_flag = 1;
    if (!g_BreloDB.SaveCBP()) return false;
    QStringList fields;
    for (const Field& f : t.fields) fields << QString::fromUtf16(f.name);
    // The poster folder is left for the wizard to fill with the template's
    // own folder where it is installed.
    const std::string cbp = QFile::encodeName(folder + name + QStringLiteral(".cbp")).toStdString();
    // These entries are added after SaveCBP has run. Files are given by bare name, without a
    // folder, and the field names are joined by a bar, as in Name|Department|StaffNo, so a field
    // name must not contain one.
    brelo::WritePrivateProfileStrings(
        {{u"DB", u"SQLiteDBPath", u""},
         {u"Template", u"Name", name.toStdU16String()},
         {u"Template", u"Orientation", QString::number(t.orientation).toStdU16String()},
         {u"Template", u"PosterDir", u""},
         {u"Template", u"PosterOnFile", (name + QStringLiteral("_on.png")).toStdU16String()},
         {u"Template", u"PosterOffFile", (name + QStringLiteral("_off.png")).toStdU16String()},
         {u"Template", u"FieldList", fields.join(u'|').toStdU16String()},
         {u"Template", u"CBDPath", (name + QStringLiteral(".cbd")).toStdU16String()}},
        cbp, brelo::ProfileEncoding::Utf16LE);
    return true;
}

// A small card drawn with a frame that is blue when the picture is the
// selected one.
void DrawCard(QPainter& p, const QRect& r, const QColor& band, bool on) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    p.fillPath(path, Qt::white);
    // The clip keeps the square band inside the rounded corners. It has to be lifted before the
    // frame is drawn, because half of the frame's width lies outside the path and would be cut
    // away.
    p.save();
    p.setClipPath(path);
    p.fillRect(QRect(r.left(), r.top(), r.width(), r.height() / 4), band);
    p.restore();
    p.setPen(QPen(on ? QColor(0x1e, 0x78, 0xd7) : QColor(0xb0, 0xb0, 0xb0), on ? 4 : 1.5));
    // A brush left over from the caller would fill the path again and cover the band.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void Lines(QPainter& p, const QRect& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0xcc, 0xd2));
    const int x = r.left() + r.width() / 10;
    // The lines start at 38, 54 and 70 percent of the height, below the band that takes the top
    // quarter. Multiplying before dividing keeps the whole-number rounding small: for a card 162
    // high they start at 61, 87 and 113.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRect(x, r.top() + r.height() * (38 + 16 * i) / 100, r.width() * (i ? 45 : 65) / 100,
                                r.height() / 14),
                          3, 3);
}

QImage Picture(const QSize& size) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

bool Poster(const TemplateSpec& t, const QString& path, bool on) {
    // The sizes and margins are the same as in EmptyPicture, so the ready-made and the empty
    // pictures line up side by side; change both together. The margin of 34 below the card holds
    // the name.
    const QSize item = t.orientation == 1 ? QSize(238, 350) : QSize(360, 210);
    QImage img = Picture(item);
    QPainter p(&img);
    const QRect card = QRect(QPoint(0, 0), item).adjusted(14, 14, -14, -34);
    DrawCard(p, card, t.colour, on);
    Lines(p, card);
    p.setPen(Qt::white);
    QFont f = p.font();
    // The title grows with the card: a landscape card is 162 high, which gives 18 pixels in a band
    // of 40, and a portrait one 302 high gives 33 in a band of 75.
    f.setPixelSize(card.height() / 9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(card.left() + 12, card.top(), card.width(), card.height() / 4), Qt::AlignVCenter,
               QString::fromLatin1(t.title));
    p.setPen(QColor(0x30, 0x30, 0x30));
    f.setPixelSize(15);
    f.setBold(on);
    p.setFont(f);
    p.drawText(QRect(0, item.height() - 30, item.width(), 26), Qt::AlignCenter, QString::fromLatin1(t.name));
    p.end();
    return img.save(path);
}

// The card type pictures: landscape or portrait, one or two sides.
bool TypePicture(const QString& path, bool portrait, bool dual, bool on) {
    QImage img(QSize(120, 88), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QSize c = portrait ? QSize(46, 70) : QSize(84, 54);
    const QColor band = on ? QColor(0x1e, 0x78, 0xd7) : QColor(0x9a, 0xa4, 0xb0);
    // In the two-sided picture the back card goes at x and the front one 16 right and 10 down. In
    // landscape that is 10 and 26, so the front card ends at 110 of the 120 pixels. A single card
    // is moved 8 right instead, which leaves 18 on both sides.
    const int x = portrait ? 30 : 10;
    // The back card is drawn first so that the front one covers most of it.
    if (dual) DrawCard(p, QRect(QPoint(x, 4), c), band.lighter(150), on);
    DrawCard(p, QRect(QPoint(dual ? x + 16 : x + 8, dual ? 14 : 9), c), band, on);
    p.end();
    return img.save(path);
}

// The encoding pictures: a card with the marks of its encodings.
bool EncodingPicture(const QString& path, bool magnetic, bool contact, bool contactless, bool on) {
    QImage img = Picture(QSize(243, 137));
    QPainter p(&img);
    const QRect card(16, 10, 211, 117);
    DrawCard(p, card, on ? QColor(0x1e, 0x78, 0xd7) : QColor(0x9a, 0xa4, 0xb0), on);
    p.setRenderHint(QPainter::Antialiasing);
    // The stripe lies 66 to 86 below the card's top and the chip 36 to 60, so both fit on one card
    // without touching.
    if (magnetic) p.fillRect(QRect(card.left() + 1, card.top() + 66, card.width() - 2, 20), QColor(0x30, 0x30, 0x30));
    if (contact) {
        p.setPen(QPen(QColor(0x8a, 0x6d, 0x1c), 1));
        p.setBrush(QColor(0xe0, 0xc0, 0x50));
        p.drawRoundedRect(QRect(card.left() + 22, card.top() + 36, 30, 24), 4, 4);
        p.drawLine(card.left() + 37, card.top() + 36, card.left() + 37, card.top() + 60);
        p.drawLine(card.left() + 22, card.top() + 48, card.left() + 52, card.top() + 48);
    }
    if (contactless) {
        p.setPen(QPen(QColor(0x1e, 0x78, 0xd7), 3));
        p.setBrush(Qt::NoBrush);
        // The three arcs share one centre: each step moves the box 8 left and up and makes it 16
        // larger, for radii of 12, 20 and 28. Qt counts angles in sixteenths of a degree, so they
        // run from -60 over 120 degrees and bulge to the right.
        for (int i = 0; i < 3; ++i)
            p.drawArc(QRect(card.right() - 60 - 8 * i, card.top() + 36 - 8 * i, 24 + 16 * i, 24 + 16 * i), -60 * 16,
                      120 * 16);
    }
    // A card without an encoding gets the grey text lines, so it does not look unfinished beside
    // the others.
    if (!magnetic && !contact && !contactless) Lines(p, card);
    p.end();
    return img.save(path, "BMP");
}

// The format is passed apart from the path, and the caller has to keep it in step with the file's
// ending.
bool EmptyPicture(const QString& path, bool portrait, bool on, const char* format) {
    const QSize item = portrait ? QSize(238, 350) : QSize(360, 210);
    QImage img = Picture(item);
    QPainter p(&img);
    const QRect card = QRect(QPoint(0, 0), item).adjusted(14, 14, -14, -34);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? QColor(0x1e, 0x78, 0xd7) : QColor(0xb0, 0xb0, 0xb0), on ? 4 : 1.5, Qt::DashLine));
    p.drawRoundedRect(card, 8, 8);
    p.setPen(QColor(0x30, 0x30, 0x30));
    QFont f = p.font();
    f.setPixelSize(15);
    f.setBold(on);
    p.setFont(f);
    p.drawText(QRect(0, item.height() - 30, item.width(), 26), Qt::AlignCenter, QStringLiteral("Empty"));
    p.end();
    return img.save(path, format);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_templates <program folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString root = QString::fromLocal8Bit(argv[1]);
    // The paths below are made by joining strings, so the folder must end in a slash.
    if (!root.endsWith(u'/')) root += u'/';
    bool ok = true;
    for (const TemplateSpec& t : Specs()) {
        const QString name = QString::fromLatin1(t.name);
        const QString folder = root + QStringLiteral("Templates/") + name + u'/';
        // Whatever the template's folder held from an earlier run is deleted. The card table needs
        // this, because CREATE TABLE fails when the table already exists.
        QDir(folder).removeRecursively();
        ok = QDir().mkpath(folder) && ok;
        // Each step stands before the && and so runs even when an earlier one failed; one broken
        // template does not stop the rest.
        ok = WriteDesign(t, folder + name + QStringLiteral(".cbd")) && ok;
        ok = WriteCardTable(t, folder + name + QStringLiteral(".db")) && ok;
        ok = WriteProjectFile(t, folder) && ok;
        ok = Poster(t, folder + name + QStringLiteral("_on.png"), true) && ok;
        ok = Poster(t, folder + name + QStringLiteral("_off.png"), false) && ok;
        // These folders are cleared after the writers are done, so a copy or working file they may
        // have left there does not go out with the template.
        QDir(folder + QStringLiteral("Backup")).removeRecursively();
        QDir(folder + QStringLiteral("ImageTmp")).removeRecursively();
    }
    const QString type = root + QStringLiteral("TemplateImages/Type/");
    const QString enc = root + QStringLiteral("TemplateImages/Encoding/");
    const QString design = root + QStringLiteral("TemplateImages/Design/");
    for (const QString& d : {type, enc, design}) ok = QDir().mkpath(d) && ok;
    for (bool on : {true, false}) {
        const QString state = on ? QStringLiteral("_on") : QStringLiteral("_off");
        ok = TypePicture(type + "img_land_single" + state + ".png", false, false, on) && ok;
        ok = TypePicture(type + "img_port_single" + state + ".png", true, false, on) && ok;
        ok = TypePicture(type + "img_land_dual" + state + ".png", false, true, on) && ok;
        ok = TypePicture(type + "img_port_dual" + state + ".png", true, true, on) && ok;
        // The eight rows are the possible combinations of the three marks. The name goes into the
        // file name, so the row MS_IC in the selected state gives img_MS_IC_on.bmp.
        const struct {
            const char* name;
            bool ms, ic, rf;
        } kinds[] = {{"none", false, false, false}, {"MS", true, false, false},    {"IC", false, true, false},
                     {"RF", false, false, true},    {"MS_IC", true, true, false},  {"MS_RF", true, false, true},
                     {"IC_RF", false, true, true},  {"MS_IC_RF", true, true, true}};
        for (const auto& k : kinds)
            ok = EncodingPicture(enc + "img_" + k.name + state + ".bmp", k.ms, k.ic, k.rf, on) && ok;
        ok = EmptyPicture(design + "empty_land" + state + ".png", false, on, "PNG") && ok;
        ok = EmptyPicture(design + "empty_land" + state + ".bmp", false, on, "BMP") && ok;
        ok = EmptyPicture(design + "empty_port" + state + ".png", true, on, "PNG") && ok;
        ok = EmptyPicture(design + "empty_port" + state + ".bmp", true, on, "BMP") && ok;
    }
    return ok ? 0 : 1;
}
