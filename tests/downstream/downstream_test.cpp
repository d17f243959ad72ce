/*
 * Creates one object, runs three headless frames and expects the engine to count three.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"

TEST(Downstream, RunsFramesOfTheEngine) {
    engine::HeadlessDriver driver;
    engine::GameObject::Create("Thing");
    driver.Step(3);
    EXPECT_EQ(engine::Time::frameCount(), 3);
}
