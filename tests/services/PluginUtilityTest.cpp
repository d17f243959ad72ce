// The desktop's system version and review path.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdlib>

#include "services/PluginUtility.h"

TEST(PluginUtility, TheSystemVersionIsTheRunningKernelsAndReviewsGoToTheStorePage) {
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_FLOAT_EQ(PluginUtility::GetOSVersion(), std::strtof(u.release, nullptr));
    EXPECT_GT(PluginUtility::GetOSVersion(), 0.0f);
    EXPECT_FALSE(PluginUtility::CanRequestReviewUI());
}
