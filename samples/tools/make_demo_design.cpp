// Writes the demo project's design file with the design document's own
// writer: a card of a title text, a company picture, the holder's name and
// department from data fields, and the card number as a barcode from a data
// field, over a coloured band.
//   make_demo_design <path.cbd>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

#include "document/CDDoc.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/FieldList.h"

namespace {

CGFld* AddField(int index, const char16_t* name) {
    auto* f = new CGFld;
    f->m_index = index;
    f->SetName(name);
    GetFieldList().AddTail(f);
    return f;
}

CWObj* Text(const RectRecord& r, int size, uint32_t style, uint32_t color, const QString& text, int field) {
    TextPropsRecord props;
    props.size = size;
    props.style = style;
    props.color = color;
    CWObj* e = CreateElement(0, 1, 0, ET_TEXT, r, PenRecord{255, 1, 0}, FillRecord{0, 0xFFFFFF, 0}, props,
                             LaserRecord{});
    auto* t = static_cast<CGTxt*>(e->GetGraphic());
    t->m_textColor = color;
    if (field >= 0) t->m_fieldIndex = field;
    t->SetText(text);
    return e;
}

// The company mark: a round emblem drawn here, so the demo carries no
// outside picture.
bool WriteLogo(const QString& path) {
    QImage img(240, 240, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawEllipse(10, 10, 220, 220);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    p.drawEllipse(70, 70, 100, 100);
    p.end();
    return img.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_demo_design <path.cbd>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString logo = scratch.path() + QStringLiteral("/Logo.png");
    if (!scratch.isValid() || !WriteLogo(logo)) return 1;

    CDDoc doc;
    doc.OnNewDocument();
    AddField(0, u"Name");
    AddField(1, u"Department");
    AddField(2, u"CardNo");
    RenumberFields();

    TextPropsRecord plain;
    CWObj* band = CreateElement(0, 1, 0, ET_RECT, RectRecord{0, 0, 1012, 150}, PenRecord{255, 1, 0},
                                FillRecord{1, 0xA85F1F, 0}, plain, LaserRecord{});
    CWObj* title = Text(RectRecord{190, 30, 980, 120}, 22, 1, 0xFFFFFF, QStringLiteral("DEMO COMPANY"), -1);
    CWObj* picture = CreateElement(0, 1, 0, ET_IMAGE, RectRecord{40, 20, 160, 140}, PenRecord{255, 1, 0},
                                   FillRecord{0, 0xFFFFFF, 0}, plain, LaserRecord{});
    if (!static_cast<CGImg*>(picture->GetGraphic())->LoadImageFile(logo.toStdString())) return 1;
    CWObj* name = Text(RectRecord{60, 200, 980, 300}, 20, 1, 0x000000, QStringLiteral("Name"), 0);
    CWObj* dept = Text(RectRecord{60, 310, 980, 380}, 14, 0, 0x404040, QStringLiteral("Department"), 1);
    CWObj* code = CreateElement(0, 1, 0, ET_BARCODE, RectRecord{60, 440, 700, 600}, PenRecord{255, 1, 0},
                                FillRecord{0, 0xFFFFFF, 0}, plain, LaserRecord{});
    auto* bar = static_cast<CGBar*>(code->GetGraphic());
    bar->m_code = BarcodeCode::Code128A;
    bar->m_options = 1;  // the number under the bars
    bar->m_fieldIndex = 2;
    bar->SetData(u"10040017");
    ElementLists.sides[0].main = {band, picture, title, name, dept, code};
    return doc.OnSaveDocument(QString::fromLocal8Bit(argv[1])) == 1 ? 0 : 1;
}
