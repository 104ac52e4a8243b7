// Cards out at a printer: the trace a send leaves in the record's print
// information, the mark that ends it, the records whose trace outlived the
// program and the user's answer for them. The card table is read and
// written behind the program's back with the sqlite3 CLI.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "DbTestSupport.h"
#include "database/CBreloDB.h"

using dbtest::Project;

namespace {

class SentCardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbtest::InstallIdTexts();
        project = std::make_unique<Project>(4);
        g_BreloDB.m_binding_len = 1;
        g_BreloDB.m_bindings[0] = BindingEntry{};
        g_BreloDB.m_bindings[0].kind = g_BreloDB.m_bindings[0].column_kind = kTypeText;
        g_BreloDB.m_bindings[0].field_name = g_BreloDB.m_bindings[0].column_name = QStringLiteral("Name");
    }
    void TearDown() override {
        g_BreloDB.m_binding_len = 0;
        project.reset();
    }
    std::string Sql(const std::string& sql) {
        g_BreloDB.CloseDB();
        return dbtest::Sqlite3(project->DbPath(), sql);
    }
    // "mark|info" of a record, the info's line break shown as "\n".
    std::string Row(int key) {
        return Sql(
            "SELECT ifnull(PRTMARK,'<null>') || '|' || replace(ifnull(PRTINFO,'<null>'), char(10), '\\n') "
            "FROM Staff_tbl WHERE INDEX_ = " +
            std::to_string(key) + ";");
    }
    std::unique_ptr<Project> project;
};

}  // namespace

// The trace goes in front of what the record held, a second send replaces
// it, and the mark takes it away again, leaving the record's own text.
TEST_F(SentCardsTest, TheTraceOfASendEndsWithItsMark) {
    Sql("UPDATE Staff_tbl SET PRTINFO = 'issued at desk 3' WHERE INDEX_ = 2;");
    ASSERT_TRUE(g_BreloDB.NoteCardSent(2, QStringLiteral("BRELO-P Virtual")));
    const QRegularExpression trace(QStringLiteral(
        "^0\\|\\[SENT \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d BRELO-P Virtual\\]\\\\nissued at desk 3$"));
    EXPECT_TRUE(trace.match(QString::fromStdString(Row(2))).hasMatch()) << Row(2);
    ASSERT_TRUE(g_BreloDB.NoteCardSent(2, QStringLiteral("BRELO-P Virtual")));
    EXPECT_TRUE(trace.match(QString::fromStdString(Row(2))).hasMatch()) << "traces piled up: " << Row(2);

    std::vector<CBreloDB::SentCard> cards = g_BreloDB.UnconfirmedCards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].key, 2);
    EXPECT_EQ(cards[0].printer, QStringLiteral("BRELO-P Virtual"));
    EXPECT_EQ(cards[0].label, QStringLiteral("name2"));
    EXPECT_EQ(cards[0].mark, QStringLiteral("0"));
    EXPECT_EQ(cards[0].when.size(), 19);

    ASSERT_TRUE(g_BreloDB.WriteCardResult(2, QStringLiteral("*")));
    EXPECT_EQ(Row(2), "*|issued at desk 3");
    EXPECT_TRUE(g_BreloDB.UnconfirmedCards().empty());
    // A failed card loses its mark and its trace; a record never sent only
    // gets its mark.
    ASSERT_TRUE(g_BreloDB.NoteCardSent(3, QStringLiteral("K")));
    ASSERT_TRUE(g_BreloDB.WriteCardResult(3, QString()));
    EXPECT_EQ(Row(3), "|");
    ASSERT_TRUE(g_BreloDB.WriteCardResult(4, QStringLiteral("*")));
    EXPECT_EQ(Row(4), "*|<null>");
}

// The records whose trace outlived the program, as another writer left
// them, and each answer: printed marks, not printed keeps the mark the
// record had; a text of the user's that only looks like a trace is none.
TEST_F(SentCardsTest, UnconfirmedCardsAndTheAnswers) {
    Sql("UPDATE Staff_tbl SET PRTINFO = '[SENT 2026-01-02 03:04:05 BRELO-K USB 1]' || char(10) WHERE INDEX_ IN (1, 3);"
        "UPDATE Staff_tbl SET PRTMARK = '*', PRTINFO = '[SENT 2026-01-02 03:04:06 K]' || char(10) || 'reprint'"
        " WHERE INDEX_ = 4;"
        "UPDATE Staff_tbl SET PRTINFO = '[SENT by post]' WHERE INDEX_ = 2;");
    std::vector<CBreloDB::SentCard> cards = g_BreloDB.UnconfirmedCards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].key, 1);
    EXPECT_EQ(cards[0].when, QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(cards[0].printer, QStringLiteral("BRELO-K USB 1"));
    EXPECT_EQ(cards[1].key, 3);
    EXPECT_EQ(cards[2].key, 4);
    EXPECT_EQ(cards[2].mark, QStringLiteral("*"));

    ASSERT_TRUE(g_BreloDB.SettleSentCard(1, true));
    ASSERT_TRUE(g_BreloDB.SettleSentCard(3, false));
    ASSERT_TRUE(g_BreloDB.SettleSentCard(4, false));
    EXPECT_EQ(Row(1), "*|");
    EXPECT_EQ(Row(3), "0|");
    EXPECT_EQ(Row(4), "*|reprint");
    EXPECT_EQ(Row(2), "0|[SENT by post]");
    EXPECT_TRUE(g_BreloDB.UnconfirmedCards().empty());
}

// A record that cannot be written keeps what it held, with the cause told
// by the database: no trace without the send, no mark without the end of
// the trace (the two are one step).
TEST_F(SentCardsTest, ARecordThatCannotBeWrittenKeepsWhatItHeld) {
    dbtest::MessageLog log;
    Sql("CREATE TRIGGER refuse BEFORE UPDATE OF PRTINFO ON Staff_tbl BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    EXPECT_FALSE(g_BreloDB.NoteCardSent(1, QStringLiteral("K")));
    EXPECT_TRUE(g_BreloDB.m_card_db->LastErrorText().contains(QStringLiteral("injected")));
    EXPECT_EQ(Row(1), "0|<null>");

    Sql("DROP TRIGGER refuse;"
        "UPDATE Staff_tbl SET PRTINFO = '[SENT 2026-01-02 03:04:05 K]' || char(10) WHERE INDEX_ = 2;"
        "CREATE TRIGGER refuse BEFORE UPDATE OF PRTINFO ON Staff_tbl BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    EXPECT_FALSE(g_BreloDB.WriteCardResult(2, QStringLiteral("*")));
    EXPECT_EQ(Row(2), "0|[SENT 2026-01-02 03:04:05 K]\\n");
    EXPECT_EQ(g_BreloDB.UnconfirmedCards().size(), 1u);
    // A card table of an older program without the column has no trace.
    Sql("DROP TRIGGER refuse; ALTER TABLE Staff_tbl DROP COLUMN PRTINFO;");
    EXPECT_TRUE(g_BreloDB.UnconfirmedCards().empty());
}
