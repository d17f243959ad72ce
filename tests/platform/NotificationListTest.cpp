/*
 * Checks that handlers may change a notification list while it is being raised, and that a cleared
 * list is empty and raises nothing.
 */
#include <gtest/gtest.h>

#include "platform/NotificationList.h"

using engine::NotificationList;

TEST(NotificationList, HandlersMayRemoveAndAddWhileRaised) {
    NotificationList<int> list;
    std::vector<std::string> seen;
    // Declared before the first handler, which captures it by reference and reads it during Raise,
    // after the assignment below.
    engine::HandlerId second = 0;
    list.Add([&](int v) {
        seen.push_back("a" + std::to_string(v));
        list.Remove(second);  // removing a later handler: it does not run
        list.Add([&](int w) { seen.push_back("late" + std::to_string(w)); });
    });
    second = list.Add([&](int v) { seen.push_back("b" + std::to_string(v)); });
    engine::HandlerId self = 0;
    self = list.Add([&](int v) {
        seen.push_back("c" + std::to_string(v));
        list.Remove(self);  // removing itself while running is safe
    });
    list.Raise(1);
    // No "late1": a handler added during Raise misses that round.
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "c1"}));
    seen.clear();
    list.Clear();
    list.Raise(2);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(list.Empty());
}
