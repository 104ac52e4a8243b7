#include "testing/TextFit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>
#include <memory>

namespace {

using brelo::testing::ClippedTexts;

const QString kLong = QStringLiteral("The status of the laser unit could not be read");

struct Case {
    const char* what;
    std::function<void(QWidget*)> build;  // places one control in the window
    bool cut;
};

class TextFit : public ::testing::TestWithParam<Case> {};

TEST_P(TextFit, FindsTheCutTextsOnly) {
    auto window = std::make_unique<QWidget>();
    window->resize(600, 400);
    GetParam().build(window.get());
    window->show();
    const auto found = ClippedTexts(window.get());
    EXPECT_EQ(!found.empty(), GetParam().cut) << (found.empty() ? std::string("nothing found") : found.front());
}

QWidget* Place(QWidget* w, int width, int height) {
    w->setGeometry(10, 10, width, height);
    return w;
}

int Wide(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(text) + 40; }

const Case kCases[] = {
    {"label that fits", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, Wide(l, kLong), 30); }, false},
    {"label too narrow", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, Wide(l, kLong) / 2, 30); }, true},
    {"label too low", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, Wide(l, kLong), 4); }, true},
    {"wrapped label with room for its lines",
     [](QWidget* p) { auto* l = new QLabel(kLong, p); l->setWordWrap(true); Place(l, Wide(l, kLong) / 2, 80); },
     false},
    {"wrapped label one line high",
     [](QWidget* p) {
         auto* l = new QLabel(kLong, p);
         l->setWordWrap(true);
         Place(l, Wide(l, kLong) / 3, l->fontMetrics().height());
     },
     true},
    {"hidden label", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, 20, 30); l->hide(); }, false},
    {"label elided on purpose",
     [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, 20, 30); l->setProperty("textMayClip", true); },
     false},
    {"mnemonic takes no room",
     [](QWidget* p) {
         auto* b = new QPushButton(QStringLiteral("&Print Records"), p);
         Place(b, b->sizeHint().width(), b->sizeHint().height());
     },
     false},
    {"button too narrow",
     [](QWidget* p) { auto* b = new QPushButton(QStringLiteral("Print Records"), p); Place(b, 40, 30); }, true},
    {"check box too narrow",
     [](QWidget* p) { auto* b = new QCheckBox(QStringLiteral("Encode the magnetic stripe"), p); Place(b, 60, 24); },
     true},
    {"check box that fits",
     [](QWidget* p) {
         auto* b = new QCheckBox(QStringLiteral("Encode the magnetic stripe"), p);
         Place(b, b->sizeHint().width(), b->sizeHint().height());
     },
     false},
    {"group title too wide",
     [](QWidget* p) { auto* g = new QGroupBox(QStringLiteral("Contactless encoding settings"), p); Place(g, 50, 60); },
     true},
    {"combo entry too wide",
     [](QWidget* p) {
         auto* c = new QComboBox(p);
         c->addItem(kLong);
         Place(c, 60, c->sizeHint().height());
     },
     true},
    {"column caption too wide",
     [](QWidget* p) {
         auto* model = new QStandardItemModel(1, 2, p);
         model->setHorizontalHeaderLabels({QStringLiteral("OWNER"), QStringLiteral("PRINT STATUS")});
         auto* t = new QTableView(p);
         t->setModel(model);
         Place(t, 400, 200);
         t->horizontalHeader()->resizeSection(1, 20);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Controls, TextFit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
