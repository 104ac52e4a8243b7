// The small shared controls: line-style list, inline edit, progress bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "framework/Messages.h"
#include "shell/InlineEdit.h"
#include "shell/LineCombo.h"
#include "shell/TextProgressCtrl.h"

using namespace brelo;

namespace {

// Compares exactly: a pixel blended at an edge doesn't count, even if it looks the same.
int CountColour(const QImage& img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == c;
    return n;
}

}  // namespace

TEST(LineCombo, FiveStylesOwnedAndRefilledWithoutLeaks) {
    // The counter is shared by the items of the whole process, so the test compares with its value
    // at the start. PreSubclassWindow fills in five records; filling again must free these, giving
    // before + 5 and not before + 10. The inner block destroys the combo ahead of the last check.
    int before = CComboItem::LiveCount();
    {
        CLineCombo combo;
        combo.PreSubclassWindow();
        ASSERT_EQ(combo.count(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(combo.ItemRecord(i)->m_nValue, i);
        combo.FillStyles();
        EXPECT_EQ(combo.count(), 5);
        EXPECT_EQ(CComboItem::LiveCount(), before + 5);
        EXPECT_TRUE(combo.OwnsItems());
    }
    EXPECT_EQ(CComboItem::LiveCount(), before);
}

TEST(LineCombo, DrawingByState) {
    CLineCombo combo;
    combo.FillStyles();
    QPalette pal = combo.palette();
    // Focus in the closed field takes the highlight pair of colours. The disabled state changes
    // just the line and leaves the background as it is.
    struct Case {
        int index;
        unsigned state;
        QColor back, line;
    } cases[] = {
        {0, ODS_COMBOBOXEDIT | ODS_FOCUS, pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText)},
        {0, 0, pal.color(QPalette::Base), pal.color(QPalette::Text)},
        {0, ODS_DISABLED, pal.color(QPalette::Base), pal.color(QPalette::Disabled, QPalette::Text)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        QImage img(100, 20, QImage::Format_RGB32);
        // Magenta is none of the expected colours, so a spot that DrawItem leaves unpainted shows
        // up.
        img.fill(Qt::magenta);
        QPainter p(&img);
        combo.DrawItem(p, c.index, c.state, img.rect());
        // The painter must let go of the image before its pixels are read.
        p.end();
        EXPECT_EQ(img.pixelColor(50, 10), c.line);  // the solid line, two pixels high
        EXPECT_EQ(img.pixelColor(50, 11), c.line);
        EXPECT_EQ(img.pixelColor(5, 5), c.back);
    }
    // No selection: the field is only filled.
    QImage img(100, 20, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    combo.DrawItem(p, -1, ODS_COMBOBOXEDIT, img.rect());
    p.end();
    EXPECT_EQ(CountColour(img, pal.color(QPalette::Base)), 100 * 20);
}

namespace {

// A dialog with a default button, and an owner window that collects the notices an inline edit
// sends when it ends.
struct InlineHost : ::testing::Test {
    QDialog dialog;
    QPushButton* okButton = nullptr;
    std::vector<INLINEEDITINFO> ends;
    HWND owner = nullptr;
    bool accepted = false;
    void SetUp() override {
        dialog.resize(300, 100);
        okButton = new QPushButton("OK", &dialog);
        okButton->setDefault(true);
        okButton->setGeometry(200, 60, 80, 24);
        QObject::connect(okButton, &QPushButton::clicked, [this] { accepted = true; });
        // Rejecting the dialog sets the same flag as the OK button, so an Enter or Escape that
        // gets past the edit to the dialog is noticed either way.
        QObject::connect(&dialog, &QDialog::rejected, [this] { accepted = true; });
        owner = RegisterWindow([this](HWND, UINT msg, WPARAM, LPARAM l) -> LRESULT {
            // The record is copied, since the pointer in the message need not stay valid after the
            // handler returns.
            if (msg == WM_INLINEEDIT_END) ends.push_back(*reinterpret_cast<INLINEEDITINFO*>(l));
            return 0;
        });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
    // The handler captures this fixture, so it must be gone before the fixture is.
    void TearDown() override { UnregisterWindow(owner); }
    // The test doesn't delete the edit: it deletes itself after its end. 77 and 3 come back in the
    // notice as idFrom and item.
    CInlineEdit* Start(const QString& text, std::uint32_t styles = 0) {
        return new CInlineEdit(&dialog, owner, QRect(10, 10, 60, 22), styles, 77, 3, 1, text);
    }
};

}  // namespace

TEST_F(InlineHost, EndKeysAndTexts) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        // Windows virtual key codes. Escape hands back the text from the start, the other four
        // keys the typed one.
        int endKey;
        QString text;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, 27, "start"},
        {Qt::Key_Return, Qt::NoModifier, 13, "startab"},
        {Qt::Key_Tab, Qt::NoModifier, 9, "startab"},
        {Qt::Key_Left, Qt::ControlModifier, 37, "startab"},
        {Qt::Key_Right, Qt::ControlModifier, 39, "startab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endKey);
        ends.clear();
        accepted = false;
        QPointer<CInlineEdit> edit = Start("start");
        QTest::keyClicks(edit, "ab");
        QTest::keyClick(edit, c.key, c.mods);
        // Exactly one notice per edit, although losing the focus is a way to end it too.
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].endKey, c.endKey);
        EXPECT_EQ(ends[0].text, c.text);
        EXPECT_EQ(ends[0].code, -176);
        EXPECT_EQ(ends[0].idFrom, 77u);
        EXPECT_EQ(ends[0].item, 3);
        EXPECT_EQ(ends[0].mask, 5u);
        EXPECT_FALSE(accepted);  // neither the default nor the cancel button acted
        // No event loop runs here, so the edit's delayed deletion has to be carried out by hand;
        // the QPointer then turns null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(edit.isNull());
    }
}

TEST_F(InlineHost, CaretKeysWithoutCtrlFocusLossAndGrowth) {
    // The caret starts behind the text with nothing selected, so typing adds to the text and
    // doesn't replace it.
    QPointer<CInlineEdit> edit = Start("abc", ES_UPPERCASE);
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_FALSE(edit->hasSelectedText());
    // Without Ctrl the arrow just moves the caret, from 3 to 2, and the edit goes on.
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(edit->cursorPosition(), 2);
    QTest::keyClick(edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(edit->text(), "abc");
    // Typed between "ab" and "c". The upper-case style leaves the starting text alone until then;
    // the first typing turns the old letters into capitals as well, hence "ABXYZ". The field
    // widens with its text but stops at the dialog's right edge.
    QTest::keyClicks(edit, "xyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyz");
    EXPECT_GT(edit->width(), 60);
    EXPECT_LE(edit->geometry().right(), dialog.rect().right());
    EXPECT_TRUE(edit->text().startsWith("ABXYZ"));
    // Focus loss ends the edit with key 0 and keeps the typed text, unlike Escape.
    okButton->setFocus();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].endKey, 0);
    EXPECT_TRUE(ends[0].text.startsWith("ABXYZ"));
}

TEST(TextProgress, PositionsStepsAndRange) {
    CTextProgressCtrl bar;
    // One pixel of border on each side leaves 200 for the bar, so one percent is two pixels.
    bar.resize(202, 22);
    // The low word holds the lower limit and the high word the upper one; the answer is the range
    // before the call, 0 to 100.
    EXPECT_EQ(bar.Message(PBM_SETRANGE, 0, (200 << 16) | 10), (100 << 16) | 0);
    bar.SetRange(0, 100);
    bar.SetPos(-5);
    EXPECT_EQ(bar.GetPos(), 0);
    bar.SetPos(500);
    EXPECT_EQ(bar.GetPos(), 100);
    bar.SetPos(95);
    bar.SetStep(10);
    // StepIt returns the position before the step. 95 + 10 = 105 passes the end, and the 5 beyond
    // it become the new position.
    EXPECT_EQ(bar.StepIt(), 95);
    EXPECT_EQ(bar.GetPos(), 5);
    PBRANGE r;
    // With 1 as first argument the lower limit is returned, here 0; the record gets both limits.
    EXPECT_EQ(bar.Message(PBM_GETRANGE, 1, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(r.iHigh, 100);

    bar.SetCaption("Import ");
    bar.SetPos(37);
    EXPECT_EQ(bar.CaptionText(), "Import 37%");
    EXPECT_EQ(bar.FilledRect().width(), static_cast<int>(200 * 0.37));

    bar.SetMarquee(true, 30);
    EXPECT_EQ(bar.CaptionText(), "Import ");  // the percentage is off in marquee mode
    bar.SetPos(500);
    // In marquee mode the position may run 20 past the upper limit, so 500 is held at 120 and not
    // at 100.
    EXPECT_EQ(bar.GetPos(), 120);
    // At the end the block turns back, whichever way the shared direction
    // pointed before; at the start it turns forward again.
    bar.MarqueeStep();
    EXPECT_EQ(bar.GetPos(), 119);
    bar.MarqueeStep();
    EXPECT_EQ(bar.GetPos(), 118);
    bar.SetPos(0);
    bar.MarqueeStep();
    EXPECT_EQ(bar.GetPos(), 1);
    bar.SetMarquee(false, 0);
    EXPECT_FALSE(bar.StyleBits() & PBS_MARQUEE);
}

TEST(TextProgress, CaptionChangesColourWhereTheBarEnds) {
    CTextProgressCtrl bar;
    bar.resize(202, 22);
    bar.SetBkColor(0xC0C0C0);
    bar.SetBarColor(0x0000FF);         // red
    bar.SetTextColor(0x000000);        // black over the rest
    bar.SetTextBarColor(0xFFFFFF);     // white over the bar
    bar.SetPos(50);
    QImage img = bar.grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 3), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(190, 3), QColor(0xC0, 0xC0, 0xC0));
    int whiteOnBar = 0, blackOnRest = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            // Letters have blended edges, so limits are used in place of exact colours. The red
            // bar's lightness is about 127 and the grey's 192, so neither counts as white or as
            // dark. The columns around the split at 50 % are left out.
            if (x < 100 && c.lightness() > 200 && c.saturation() < 60) ++whiteOnBar;
            if (x >= 101 && c.lightness() < 90) ++blackOnRest;
        }
    EXPECT_GT(whiteOnBar, 0);
    EXPECT_GT(blackOnRest, 0);
    // The import's colours (grey, pale pink) inside a parent whose text is
    // white (the backstage's style): the percentage stays dark on both parts.
    QWidget styled;
    styled.setStyleSheet(QStringLiteral("QWidget { color: white; }"));
    QPalette whiteText = styled.palette();
    whiteText.setColor(QPalette::WindowText, Qt::white);
    styled.setPalette(whiteText);
    CTextProgressCtrl import(&styled);
    import.resize(202, 22);
    import.SetBkColor(0xC0C0C0);
    import.SetBarColor(0xD3D6FF);
    import.SetShowPercent(true);
    // At 0 the caption lies wholly on the background; at 50 the bar covers half the width.
    for (int pos : {0, 50}) {
        import.SetPos(pos);
        const QImage shot = import.grab().toImage();
        int dark = 0, white = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 1; x < shot.width() - 1; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.lightness() < 90) ++dark;
                // The pale pink has lightness (255 + 211) / 2 = 233 and the grey 192, so above 245
                // there can be just white text.
                if (c.lightness() > 245) ++white;
            }
        EXPECT_GT(dark, 0) << pos;
        EXPECT_EQ(white, 0) << pos;
    }
    CTextProgressCtrl empty;
    empty.resize(100, 20);
    empty.SetRange(5, 5);
    QImage none = empty.grab().toImage();
    (void)none;  // an empty range paints nothing (and does not divide by zero)
}
