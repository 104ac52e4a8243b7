// Writes the demo project with the design document's own writer and the
// SQLite library: the design (Demo.cbd) and the card database (Demo.db) of
// eight card holders, each with a small portrait drawn here, so the demo
// carries no outside picture, and two columns for what the encoding
// plug-ins' example settings read back from the card's chip.
//
// The design is printed on the virtual BRELO-P printer, both sides of its
// first page: on the front a title over a coloured band, the company mark,
// the holder's photo, name and department from data fields and the card
// number as a barcode; on the back a return note and the card number, which
// is also written to the magnetic stripe's track 2.
//   make_demo_project <folder>
#include <sqlite3.h>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "document/CDDoc.h"
#include "document/DriverSettings.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/FieldList.h"
#include "model/MagTrack.h"

namespace {

constexpr const char16_t* kPrinter = u"BRELO-P Virtual";

struct Holder {
    const char* name;
    const char* department;
    const char* cardNo;
    QRgb skin, hair, shirt, backdrop;
};

const Holder kHolders[] = {
    {"Ada Lindqvist", "Engineering", "10040017", 0xF1C9A5, 0xC9A04A, 0x2E5C8A, 0xDCE6F0},
    {"Bruno Okafor", "Sales", "10040034", 0x8D5A3B, 0x1E1410, 0x7A2E2E, 0xE8E0D0},
    {"Chen Mei", "Finance", "10040051", 0xEBC7A0, 0x141414, 0x3C6E47, 0xE0ECE4},
    {"Dara Novak", "Engineering", "10040068", 0xE6B894, 0x6B3A1E, 0x5A4A8A, 0xECE4F0},
    {"Elif Sahin", "Support", "10040085", 0xD9A878, 0x3A2414, 0xA8642E, 0xF0E8DC},
    {"Farid Haddad", "Logistics", "10040102", 0xC08A60, 0x241810, 0x2E6E6E, 0xDCEEEE},
    {"Greta Moll", "Sales", "10040119", 0xF4D3B8, 0xE0C080, 0x8A2E5C, 0xF0DCE6},
    {"Hugo Baptiste", "Research", "10040136", 0xB07850, 0x2A1A10, 0x44505C, 0xE4E4E4},
};

CGFld* AddField(int index, const char16_t* name) {
    auto* f = new CGFld;
    f->m_index = index;
    f->SetName(name);
    GetFieldList().AddTail(f);
    return f;
}

CWObj* Text(int side, const RectRecord& r, int size, uint32_t style, uint32_t color, const QString& text, int field) {
    TextPropsRecord props;
    props.size = size;
    props.style = style;
    props.color = color;
    CWObj* e = CreateElement(uint8_t(side), 1, 0, ET_TEXT, r, PenRecord{255, 1, 0}, FillRecord{0, 0xFFFFFF, 0}, props,
                             LaserRecord{});
    auto* t = static_cast<CGTxt*>(e->GetGraphic());
    t->m_textColor = color;
    if (field >= 0) t->m_fieldIndex = field;
    t->SetText(text);
    return e;
}

// The company mark: a round emblem.
QImage Logo() {
    QImage img(240, 240, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawEllipse(10, 10, 220, 220);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    p.drawEllipse(70, 70, 100, 100);
    return img;
}

// A passport-style portrait: head and shoulders over a plain backdrop.
QImage Portrait(const Holder& h) {
    QImage img(150, 190, QImage::Format_RGB32);
    img.fill(QColor(h.backdrop));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(h.shirt));
    p.drawEllipse(QRectF(10, 130, 130, 120));
    p.setBrush(QColor(h.skin));
    p.drawRect(QRectF(62, 110, 26, 30));
    p.setBrush(QColor(h.hair));
    p.drawEllipse(QRectF(38, 26, 74, 86));
    p.setBrush(QColor(h.skin));
    p.drawEllipse(QRectF(44, 42, 62, 76));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawEllipse(QRectF(60, 72, 7, 6));
    p.drawEllipse(QRectF(83, 72, 7, 6));
    p.setPen(QPen(QColor(0x90, 0x40, 0x40), 2));
    p.drawArc(QRectF(65, 88, 20, 12), 200 * 16, 140 * 16);
    return img;
}

QByteArray Png(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The card table: the program's fixed columns, then one column per design
// field, the photo as a picture (BLOB) column.
bool WriteDatabase(const QString& path) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    bool ok = Exec(db, "CREATE TABLE \"Demo_tbl\" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, "
                       "\"Name\" TEXT, \"Department\" TEXT, \"CardNo\" TEXT, \"Photo\" BLOB, \"Stored\" TEXT, "
                       "\"UID\" TEXT)") &&
              Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO \"Demo_tbl\" (INDEX_, PRTMARK, PRTINFO, \"Name\", \"Department\", "
                                  "\"CardNo\", \"Photo\") VALUES (?, '', '', ?, ?, ?, ?)",
                                  -1, &st, nullptr) == SQLITE_OK;
    int key = 0;
    for (const Holder& h : kHolders) {
        if (!ok) break;
        const QByteArray photo = Png(Portrait(h));
        sqlite3_bind_int(st, 1, ++key);
        sqlite3_bind_text(st, 2, h.name, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, h.department, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, h.cardNo, -1, SQLITE_STATIC);
        sqlite3_bind_blob(st, 5, photo.constData(), int(photo.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_reset(st) == SQLITE_OK;
    }
    sqlite3_finalize(st);
    ok = ok && Exec(db, "COMMIT");
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// The printer setup of the virtual BRELO-P: page 1 printed on both sides,
// page 2 not, the magnetic stripe written.
void SetPrinter(CDDoc& doc) {
    DocDevBlock& block = doc.Block();
    const std::vector<uint8_t> image = BuiltInBreloPImage();
    std::memcpy(block.devmode, image.data(), kDevModePublicSize);
    SetDefaultPrinterSetup_BreloP(block);
    block.SetDeviceName(kPrinter);
    PrintSettings& s = block.settings;
    s.dwPrtUse = 1;
    s.dwPrtSide = 2;
    s.dwPrtUse2 = 0;
    s.dwPrtSide2 = 0;
    s.dwIOSupply = 15;  // the magnetic stripe is in use
    doc.ApplyDocDev(block);
}

// Track 2 carries the card number in its first eight characters; the
// printer setup block says the stripe is written.
bool SetTrack(CDDoc& doc, int cardNoField) {
    MagTrack* track = GetMagTrack(2);
    CGFld* field = FindFieldByIndex(cardNoField);
    if (!track || !field || !track->MergeCells(0, 7)) return false;
    for (int i = 0; i < 8; ++i) track->GetCellList()[std::size_t(i)].m_fieldIndex = cardNoField;
    track->SetEnabled(1);
    track->m_linkedFields.push_back(*field);
    PrintSettings& s = doc.Block().settings;
    s.dwEncUse = 1;
    // The formats and densities the BRELO-P fixes for its stripe (tracks 1,
    // 2, 3 and JIS: IATA, ABA, MINS, JIS II at 210, 75, 210 and 210 bits
    // per inch): the design carries what its printer opens it with.
    s.dwEncFormat1 = 0;
    s.dwEncFormat2 = 1;
    s.dwEncFormat3 = 2;
    s.dwEncFormatJ = 3;
    s.dwEncDensity1 = 210;
    s.dwEncDensity2 = 75;
    s.dwEncDensity3 = 210;
    s.dwEncDensityJ = 210;
    track->SetFormat(1);
    track->SetDensity(75);
    const std::u16string text = track->GetText();
    CopyTerminatedText(s.strEncInTrack2, 1024, text.c_str(), int(text.size()));
    // The cells hold the characters the set-up's text gives them, as a
    // design read back has them.
    track->SetChars(text.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_demo_project <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir scratch;
    const QString logo = scratch.path() + QStringLiteral("/Logo.png");
    const QString sample = scratch.path() + QStringLiteral("/Photo.png");
    if (!scratch.isValid() || !QDir().mkpath(folder) || !Logo().save(logo, "PNG") ||
        !Portrait(kHolders[0]).save(sample, "PNG"))
        return 1;
    if (!WriteDatabase(folder + QStringLiteral("/Demo.db"))) {
        std::fprintf(stderr, "make_demo_project: the card database could not be written\n");
        return 1;
    }

    CDDoc doc;
    doc.OnNewDocument();
    AddField(0, u"Name");
    AddField(1, u"Department");
    AddField(2, u"CardNo");
    AddField(3, u"Photo");
    // What the encoding plug-ins' example settings read back from the card's
    // chip (the block written from Name, and the chip's UID): not printed.
    AddField(4, u"Stored");
    AddField(5, u"UID");
    RenumberFields();
    SetPrinter(doc);
    if (!SetTrack(doc, 2)) return 1;

    TextPropsRecord plain;
    auto make = [&](int side, int type, const RectRecord& r, const FillRecord& fill) {
        return CreateElement(uint8_t(side), 1, 0, type, r, PenRecord{255, 1, 0}, fill, plain, LaserRecord{});
    };
    // Front.
    CWObj* band = make(0, ET_RECT, RectRecord{0, 0, 1012, 150}, FillRecord{1, 0xA85F1F, 0});
    CWObj* title = Text(0, RectRecord{190, 30, 980, 120}, 22, 1, 0xFFFFFF, QStringLiteral("DEMO COMPANY"), -1);
    CWObj* picture = make(0, ET_IMAGE, RectRecord{40, 20, 160, 140}, FillRecord{0, 0xFFFFFF, 0});
    if (!static_cast<CGImg*>(picture->GetGraphic())->LoadImageFile(logo.toStdString())) return 1;
    CWObj* photo = make(0, ET_IMAGE, RectRecord{790, 180, 970, 408}, FillRecord{0, 0xFFFFFF, 0});
    auto* photoImg = static_cast<CGImg*>(photo->GetGraphic());
    if (!photoImg->LoadImageFile(sample.toStdString())) return 1;
    photoImg->m_fieldIndex = 3;
    CWObj* name = Text(0, RectRecord{60, 200, 760, 300}, 20, 1, 0x000000, QStringLiteral("Name"), 0);
    CWObj* dept = Text(0, RectRecord{60, 310, 760, 380}, 14, 0, 0x404040, QStringLiteral("Department"), 1);
    CWObj* code = make(0, ET_BARCODE, RectRecord{60, 440, 700, 600}, FillRecord{0, 0xFFFFFF, 0});
    auto* bar = static_cast<CGBar*>(code->GetGraphic());
    bar->m_code = BarcodeCode::Code128A;
    bar->m_options = 1;  // the number under the bars
    bar->m_fieldIndex = 2;
    bar->SetData(u"10040017");
    ElementLists.sides[0].main = {band, picture, title, photo, name, dept, code};
    // Back: the stripe runs along the top edge; the texts stay below it.
    CWObj* note = Text(1, RectRecord{60, 260, 960, 330}, 12, 0, 0x404040,
                       QStringLiteral("If found, please return to DEMO COMPANY."), -1);
    CWObj* number = Text(1, RectRecord{60, 360, 960, 430}, 14, 1, 0x000000, QStringLiteral("10040017"), 2);
    CWObj* line = make(1, ET_RECT, RectRecord{60, 500, 960, 510}, FillRecord{1, 0xA85F1F, 0});
    ElementLists.sides[1].main = {note, number, line};
    const bool saved = doc.OnSaveDocument(folder + QStringLiteral("/Demo.cbd")) == 1;
    doc.DeleteContents();  // the elements and fields belong to the document
    return saved ? 0 : 1;
}
