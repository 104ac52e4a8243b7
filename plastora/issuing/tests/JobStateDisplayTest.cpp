// A job's state change colours the main data grid's row of its record, on
// the user-interface thread, also when a worker changes states in a storm.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "DbTestSupport.h"
#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "issuing/JobStateDisplay.h"
#include "issuing/PrintJob.h"
#include "shell/SpreadList.h"

namespace {

// Checks that setting a state on a CPrintJob recolours the grid row of the job's record. The
// fixture builds a four-record project, attaches a SpreadList, paints it white and installs the
// display as job state listener. Colour changes are applied when Qt events are processed, so each
// check first runs processEvents on the test's thread. The listener is static and the grid a
// fixture member, so the listener is removed before the grid is detached.
class JobStateDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        dbtest::InstallIdTexts();
        project = std::make_unique<dbtest::Project>(4);
        g_BreloDB.AttachGrid(&grid);
        g_BreloDB.m_cbd_imagecnt = 1;
        g_BreloDB.m_field_info[0] = DesignFieldEntry{};
        g_BreloDB.m_field_info[0].name = QStringLiteral("Name");
        g_BreloDB.m_field_info[0].kind = 32;
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
        ASSERT_EQ(grid.GetMaxRows(), 4);
        // A known start colour, so that a cell left untouched can be told from a coloured one.
        for (int r = 1; r <= 4; ++r) grid.SetRowCellsColor(r, 1, grid.GetMaxCols(), 0xFFFFFF);
        InstallJobStateDisplay();
    }
    void TearDown() override {
        CPrintJob::SetStateListener(nullptr);
        g_BreloDB.AttachGrid(nullptr);
        project.reset();
    }
    std::uint32_t Colour(int col, int row) {
        brelo::COLORREF back = 0, fore = 0;
        grid.TSpread::GetColor(col, row, &back, &fore);
        return back;
    }
    std::unique_ptr<dbtest::Project> project;
    SpreadList grid;
};

TEST_F(JobStateDisplay, StatesColourTheRecordsRowOnTheUiThread) {
    struct Case {
        int rowId, state;
        int row;
        std::uint32_t expected;
    };
    // Colours are COLORREF values with red in the low byte: 0x0000FF is red, 0x0066FF orange. The
    // cases build on each other: row 3 is still red at SUCCESS because PAUSE coloured it just
    // before.
    const Case cases[] = {
        {3, JOB_PAUSE, 3, 0x0000FF}, {3, JOB_SUCCESS, 3, 0x0000FF},  // SUCCESS leaves the colour
        {2, JOB_ERROR, 2, 0x0000FF}, {1, JOB_PRINTING, 1, 0x00FF00},
        {1, JOB_SPOOL, 1, 0xF0F0F0}, {4, JOB_CANCEL, 4, 0x0066FF},
        {4, JOB_READY, 4, 0x0066FF},  // READY too
        {-1, JOB_ERROR, 4, 0x0066FF},  // no record: no row
        {4, 7, 4, 0x0066FF},           // 7 is no state: CANCEL stays and is shown again
    };
    for (const Case& c : cases) {
        CPrintJob job;
        job.SetRowId(c.rowId);
        if (c.state == 7) job.SetState(JOB_CANCEL);
        job.SetState(c.state);
        EXPECT_EQ(job.GetState(), c.state == 7 ? JOB_CANCEL : c.state);
        QCoreApplication::processEvents();
        EXPECT_EQ(Colour(2, c.row), c.expected) << c.rowId << " " << c.state;
        EXPECT_EQ(Colour(grid.GetMaxCols(), c.row), c.expected);
    }
    EXPECT_EQ(Colour(1, 3), 0xFFFFFFu);  // column 1 keeps its colour
}

TEST_F(JobStateDisplay, StormFromAWorkerWhileTheUiReadsCopies) {
    CPrintJob job;
    job.SetRowId(2);
    job.AddFieldValue(CPrintJobField(QStringLiteral("Name"), QStringLiteral("name2")));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 20000; ++i) job.SetState(i % 2 ? JOB_PRINTING : JOB_SPOOL);
        job.SetState(JOB_ERROR);
        done = true;
    });
    int copies = 0;
    while (!done) {
        // Copies the job while the worker is changing its state; fields and row id must come
        // through whole.
        const CPrintJob copy(job);
        EXPECT_EQ(copy.GetFieldValueCount(), 1);
        EXPECT_EQ(copy.GetRowId(), 2);
        ++copies;
        QCoreApplication::processEvents();
    }
    worker.join();
    // Changes still queued when the worker ended are applied here; without this the last colour
    // might not have arrived.
    QCoreApplication::processEvents();
    EXPECT_GT(copies, 0);
    EXPECT_EQ(Colour(2, 2), 0x0000FFu);  // the last state, applied last
}

}  // namespace
