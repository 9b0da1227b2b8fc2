// The list that its own listeners change while it is walked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/WalkList.h"

namespace engine::test {
namespace {

// Pins down what a callback may do to a list while ForEach walks it. Removed entries are skipped
// at once, added entries wait for a later walk, and clearing ends the visits. The tests record the
// visited values, then walk again or count to see what remains.
TEST(WalkList, ChangesDuringAWalkApplyToTheRestOfItAndToTheNextOne) {
    WalkList<int> list;
    for (int v : {1, 2, 3, 4}) list.Add(v);
    std::vector<int> seen;
    list.ForEach([&](int& v) {
        seen.push_back(v);
        if (v == 1) {
            list.Remove([](int x) { return x == 3; });  // not yet visited: skipped
            list.Add(5);                                // waits for the next walk
        }
        if (v == 2) list.Remove([](int x) { return x == 2; });  // itself, while it runs
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4}));
    // Four entries, less 3 and 2, plus the new 5.
    EXPECT_EQ(list.Count(), 3);
    seen.clear();
    list.ForEach([&](int& v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 5}));
}

TEST(WalkList, AWalkInsideAWalkKeepsTheSameRules) {
    WalkList<std::string> list;
    list.Add("a");
    list.Add("b");
    std::string trace;
    bool nested = false;
    list.ForEach([&](std::string& s) {
        trace += s;
        if (!nested) {
            nested = true;
            list.Add("c");
            list.ForEach([&](std::string& inner) { trace += "(" + inner + ")"; });
            list.Remove([](const std::string& x) { return x == "b"; });
            // The inner walk has ended, but the outer one still counts as walking.
            EXPECT_TRUE(list.Walking());
        }
    });
    // The inner walk skips "c" too, since it was added during the outer one.
    EXPECT_EQ(trace, "a(a)(b)");
    EXPECT_FALSE(list.Walking());
    trace.clear();
    list.ForEach([&](std::string& s) { trace += s; });
    EXPECT_EQ(trace, "ac");
}

TEST(WalkList, RemovesTheFirstOrTheLastMatchAndClearsEvenWhileWalked) {
    WalkList<int> list;
    for (int v : {7, 1, 7, 2, 7}) list.Add(v);
    EXPECT_TRUE(list.Remove([](int x) { return x == 7; }, /*last=*/true));
    EXPECT_TRUE(list.Remove([](int x) { return x == 7; }));
    EXPECT_FALSE(list.Remove([](int x) { return x == 9; }));
    std::vector<int> seen;
    list.ForEach([&](int& v) {
        seen.push_back(v);
        list.Clear();
    });
    // The two removals left 1, 7, 2, so the walk starts at 1.
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_TRUE(list.Empty());
}

}  // namespace
}  // namespace engine::test
