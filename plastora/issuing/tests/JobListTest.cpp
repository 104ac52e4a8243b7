// The engine's job list: the next job of a state is the first of that state
// in list order, whoever changes the states and however often.
#include <gtest/gtest.h>

#include "issuing/JobList.h"

namespace {

std::vector<int> RowsInState(const JobList& list, std::int32_t state) {
    std::vector<int> rows;
    list.FindInState(state, [&](const CPrintJob& j) {
        rows.push_back(j.GetRowId());
        return false;
    });
    return rows;
}

// The plain walk the index stands for.
int FirstRowByWalk(const JobList& list, std::int32_t state) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.At(i)->GetState() == state) return list.At(i)->GetRowId();
    return -1;
}

JobList& Filled(JobList& list, int n) {
    for (int k = 1; k <= n; ++k) {
        CPrintJob job;
        job.SetRowId(k);
        list.Add(job);
    }
    return list;
}

TEST(JobList, FollowsStateChangesInListOrder) {
    JobList list;
    Filled(list, 6);
    EXPECT_EQ(list.At(3)->GetQueueIndex(), 3);
    EXPECT_EQ(list.FirstInState(JOB_READY)->GetRowId(), 1);
    EXPECT_EQ(list.FirstInState(JOB_PRINTING), nullptr);
    // States set on the jobs themselves, as the queue window and the worker do.
    list.At(0)->SetState(JOB_SUCCESS);
    list.At(3)->SetState(JOB_SPOOL);
    list.At(1)->SetState(JOB_SPOOL);
    list.At(2)->SetState(JOB_PRINTING);
    EXPECT_EQ(RowsInState(list, JOB_SPOOL), (std::vector<int>{2, 4}));
    EXPECT_EQ(list.FirstInState(JOB_READY)->GetRowId(), 5);
    // Back to an earlier state: the job takes its place by list order again.
    list.At(0)->SetState(JOB_READY);
    EXPECT_EQ(list.FirstInState(JOB_READY)->GetRowId(), 1);
    list.At(2)->SetState(99);  // not a state: nothing moves
    EXPECT_EQ(list.FirstInState(JOB_PRINTING)->GetRowId(), 3);
    // An assignment that brings a state files the job anew.
    CPrintJob finished;
    finished.SetRowId(50);
    finished.SetState(JOB_ERROR);
    *list.At(4) = finished;
    EXPECT_EQ(RowsInState(list, JOB_ERROR), (std::vector<int>{50}));
    for (std::int32_t s = JOB_READY; s <= JOB_ERROR; ++s) EXPECT_EQ(list.FirstInState(s) ? list.FirstInState(s)->GetRowId() : -1, FirstRowByWalk(list, s)) << s;
}

TEST(JobList, RemovedAndClearedJobsLeaveTheIndex) {
    JobList list;
    Filled(list, 4);
    const std::shared_ptr<CPrintJob> removed = list.At(0);
    list.Remove(0);
    list.Remove(7);  // outside the list: nothing
    EXPECT_EQ(list.Count(), 3);
    // A job held after its removal no longer reaches the list.
    removed->SetState(JOB_PRINTING);
    EXPECT_EQ(list.FirstInState(JOB_PRINTING), nullptr);
    EXPECT_EQ(list.FirstInState(JOB_READY)->GetRowId(), 2);
    list.At(2)->SetJobId(7);
    list.At(1)->SetJobId(7);
    list.At(1)->SetState(JOB_SPOOL);
    list.At(2)->SetState(JOB_SPOOL);
    auto id7 = [](const CPrintJob& j) { return j.GetJobId() == 7; };
    EXPECT_EQ(list.FindInState(JOB_SPOOL, id7)->GetRowId(), 3);
    EXPECT_EQ(list.FindLastInState(JOB_SPOOL, id7)->GetRowId(), 4);
    const std::shared_ptr<CPrintJob> kept = list.At(0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    kept->SetState(JOB_SUCCESS);
    EXPECT_EQ(list.FirstInState(JOB_SUCCESS), nullptr);
}

// A thousand random changes: the index always names what a walk finds.
TEST(JobList, AgreesWithAWalkUnderManyChanges) {
    JobList list;
    Filled(list, 200);
    std::uint32_t seed = 12345;
    for (int step = 0; step < 1000; ++step) {
        seed = seed * 1103515245u + 12345u;
        const int index = static_cast<int>((seed >> 8) % 200);
        const std::int32_t state = static_cast<std::int32_t>((seed >> 20) % 7);
        list.At(index)->SetState(state);
        const std::int32_t probe = static_cast<std::int32_t>(step % 7);
        const auto found = list.FirstInState(probe);
        ASSERT_EQ(found ? found->GetRowId() : -1, FirstRowByWalk(list, probe)) << "step " << step;
    }
}

}  // namespace
