#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "shell/SpinEdit.h"

namespace {

struct Page : ::testing::Test {
    QWidget page;
    CSpinEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    int changes = 0;
    void SetUp() override {
        page.resize(300, 120);
        edit = new CSpinEdit(&page);
        edit->setGeometry(10, 10, 100, 22);
        other = new QLineEdit(&page);
        other->setGeometry(10, 60, 100, 22);
        edit->PreSubclassWindow();
        edit->SetOnChange([this] { ++changes; });
        page.show();
        QApplication::setActiveWindow(&page);
    }
    void Type(const QString& s) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, s);
    }
};

}  // namespace

TEST_F(Page, ScaledValuesShowAndComeBack) {
    edit->SetDecimals(2, 2);
    edit->SetUnitKind(1);
    edit->SetValue(1250);
    EXPECT_EQ(edit->text(), "12.50 mm");
    EXPECT_EQ(edit->GetValue(), 1250);
    edit->SetUnitKind(0);
    edit->SetDisplayValue(3);
    EXPECT_EQ(edit->text(), "3.00 ");  // an empty unit still leaves the blank
    edit->SetDecimals(0, 0);
    edit->SetUnitKind(3);
    edit->SetDisplayValue(89.6);
    EXPECT_EQ(edit->text(), QString("90 ") + QChar(0xB0));
}

TEST_F(Page, TypedTextsParseExactly) {
    struct Case {
        const char* text;
        int decimals;
        int value;
    } cases[] = {
        {"12.345", 2, 1234},  // a digit beyond the decimals is cut
        {".5", 2, 500},       // the point before the number is skipped
        {"-.5", 2, -50},
        {"+5", 2, 500},
        {"0.53", 2, 53},      // stored as typed, no binary fraction in between
        {"1.15", 2, 115},
        {"4.35 mm", 2, 435},
        {"abc", 2, 0},
        {"99999999999999999999999", 0, 65535},  // cannot overflow: clamped to the bound
        {"70000", 0, 65535},
        {"-70000", 0, -65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        edit->SetDecimals(c.decimals, c.decimals);
        edit->setText(c.text);
        EXPECT_EQ(edit->GetValue(), c.value);
    }
    edit->setText("");
    EXPECT_EQ(edit->ParseText(), 0.0f);
}

TEST_F(Page, SnappingAndStepping) {
    edit->SetRange(-100, 100);
    edit->SetStep(10);
    edit->setText("-15");
    edit->CommitText();
    EXPECT_EQ(edit->text(), "-10 ");
    edit->setText("14");
    edit->CommitText();
    EXPECT_EQ(edit->text(), "10 ");
    edit->setText("15");  // an exact half rounds down
    edit->CommitText();
    EXPECT_EQ(edit->text(), "10 ");

    edit->SetRange(0, 270);
    edit->SetStep(90);
    edit->SetWrap(true);
    edit->SetValue(270);
    edit->StepUp();
    EXPECT_EQ(edit->GetValue(), 0);
    edit->StepDown();
    EXPECT_EQ(edit->GetValue(), 270);

    edit->SetRange(-65536, 65535);
    edit->SetStep(1);
    edit->SetWrap(false);
    edit->SetValue(65535);
    edit->StepUp();
    EXPECT_EQ(edit->GetValue(), 65535);

    // A step so small it cannot move the value still ends.
    edit->SetRange(0, 1e9f);
    edit->SetStep(1e-6f);
    edit->setText("123456789");
    edit->CommitText();
    EXPECT_FALSE(edit->text().isEmpty());
}

TEST_F(Page, OwnerHearsOfStepsTabAndProgramWritesButNotKeystrokes) {
    edit->SetValue(5);
    changes = 0;
    Type("12");
    EXPECT_EQ(changes, 0);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_GE(changes, 1);
    changes = 0;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->text(), "13 ");
    changes = 0;
    QRect spin = edit->Spin()->geometry();
    EXPECT_EQ(spin.left(), edit->geometry().right() + 1);
    EXPECT_EQ(spin.width(), 12);
    QTest::mouseClick(edit->Spin(), Qt::LeftButton, {}, QPoint(6, spin.height() - 3));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit->text(), "12 ");
}

TEST_F(Page, FieldWithoutValueStaysWithoutOne) {
    edit->SetUnitKind(1);
    edit->SetHasValue(false);
    edit->setText("");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), " mm");
    EXPECT_FALSE(edit->HasValue());
    // Tabbing through it again does not turn the blank into 0.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_FALSE(edit->HasValue());
    Type("7");
    other->setFocus();
    EXPECT_TRUE(edit->HasValue());
    EXPECT_EQ(edit->text(), "7 mm");
    EXPECT_EQ(edit->GetValue(), 7);
}

TEST_F(Page, SpinFollowsTheField) {
    EXPECT_TRUE(edit->Spin()->isVisible());
    edit->ShowSpin(false);
    EXPECT_FALSE(edit->Spin()->isVisible());
    edit->hide();
    edit->show();
    EXPECT_TRUE(edit->Spin()->isVisible());
    edit->EnableControl(false);
    EXPECT_FALSE(edit->Spin()->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
}
