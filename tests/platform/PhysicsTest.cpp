/*
 * Steps a headless engine with physics in it and checks what game code can observe: positions,
 * velocities, contact messages and point queries. Tests build objects with Ball and Floor, advance
 * time with driver.Step, then read transforms and bodies back. One Step covers 0.02 s, so expected
 * numbers follow from step counts, such as 50 steps for a second. Gravity and time scale are set
 * through static calls, so a test that depends on them sets them itself or puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/HeadlessDriver.h"
#include "platform/Object.h"
#include "platform/physics/Physics2D.h"

using namespace engine;

namespace {

// Records every message its object receives as "Name(Other)", in order of arrival. The partner is
// written as "-" when the argument holds no GameObject pointer or a null one, which is the form
// the destroyed-partner check looks for.
struct ContactLog : ComponentT<ContactLog> {
    std::vector<std::string> events;
    void OnMessage(std::string_view m, const MessageArg& arg) override {
        auto* other = std::get_if<GameObject*>(&arg);
        events.push_back(std::string(m) + "(" + (other && *other ? (*other)->name() : "-") + ")");
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    HeadlessDriver driver{[] {
        HeadlessDriver::Options o;
        o.frameSeconds = 0.02;  // one fixed step a frame
        return o;
    }()};

    // The ball has a radius of 20, so its centre comes to rest 20 above whatever it lands on.
    static GameObject* Ball(const char* name, Vec2 at, float bounce = 0) {
        auto* g = GameObject::Create(name);
        g->transform().anchoredPosition = at;
        auto* c = g->AddComponent<CircleCollider2D>();
        c->radius = 20;
        c->material.bounciness = bounce;
        g->AddComponent<Rigidbody2D>();
        return g;
    }
    // Has no Rigidbody2D, so it stays put. The box is 40 high and centred on y: Floor(-200) has
    // its top at -180, and a resting ball has its centre near -160.
    static GameObject* Floor(float y) {
        auto* g = GameObject::Create("Floor");
        g->transform().anchoredPosition = {0, y};
        g->AddComponent<BoxCollider2D>()->size = {2000, 40};
        return g;
    }
};

}  // namespace

TEST_F(PhysicsTest, BodyFallsUnderGravityInWorldUnitsAndStopsAtTimeScaleZero) {
    GameObject* ball = Ball("Ball", {0, 0});
    driver.Step(50);  // one second of fixed steps
    float y = ball->transform().position().y;
    // Free fall for 1 s covers 981 / 2 = 490.5. Updating speed before position in 50 steps would
    // give 981 * 0.0004 * 1275, about 500, so the tolerance of 24.5 leaves room for stepwise
    // integration.
    EXPECT_NEAR(y, -0.5f * 981.0f, 0.05f * 490.0f);
    EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->velocity().y, -981.0f, 20.0f);

    Time::SetTimeScale(0);
    driver.Step(20);
    EXPECT_FLOAT_EQ(ball->transform().position().y, y);
    // EXPECT does not end the test on failure, so the time scale is put back either way.
    Time::SetTimeScale(1);
}

TEST_F(PhysicsTest, MaterialDecidesWhetherADropBounces) {
    struct Case { float bounce; bool rebounds; };
    for (Case c : {Case{0.0f, false}, Case{0.8f, true}}) {
        Engine::Reset();
        Floor(-200);
        GameObject* ball = Ball("Ball", {0, 0}, c.bounce);
        auto* rb = ball->GetComponent<Rigidbody2D>();
        float maxUp = 0;
        for (int i = 0; i < 100; ++i) {
            driver.Step();
            maxUp = std::max(maxUp, rb->velocity().y);
        }
        // The drop is 160 units, so the ball lands at about sqrt(2 * 981 * 160) = 560. A
        // bounciness of 0.8 sends it up at roughly 448 and 0 leaves it near zero, so 100 separates
        // the cases clearly.
        EXPECT_EQ(maxUp > 100.0f, c.rebounds) << "bounciness " << c.bounce << " max upward speed " << maxUp;
        EXPECT_GT(ball->transform().position().y, -200.0f) << "fell through the floor";
    }
}

TEST_F(PhysicsTest, SwitchingToNoBounceMaterialTakesEffectOnTheNextContact) {
    Floor(-200);
    GameObject* ball = Ball("Ball", {0, 0}, 0.9f);
    auto* col = ball->GetComponent<CircleCollider2D>();
    auto* rb = ball->GetComponent<Rigidbody2D>();
    // Set before the first step, so the landing must already use it. The old bounciness of 0.9
    // would rebound at about 504, far over the limit of 100.
    col->SetMaterial({0.4f, 0.0f});
    float maxUp = 0;
    for (int i = 0; i < 100; ++i) {
        driver.Step();
        maxUp = std::max(maxUp, rb->velocity().y);
    }
    EXPECT_LT(maxUp, 100.0f);
}

TEST_F(PhysicsTest, CollisionAndTriggerMessagesNameTheOtherObject) {
    GameObject* floor = Floor(-100);
    auto* floorLog = floor->AddComponent<ContactLog>();
    GameObject* ball = Ball("Ball", {0, 0});
    auto* ballLog = ball->AddComponent<ContactLog>();

    auto* sensorObj = GameObject::Create("Pointer");
    sensorObj->transform().anchoredPosition = {500, 0};
    auto* sensor = sensorObj->AddComponent<BoxCollider2D>();
    sensor->size = {50, 50};
    sensor->isTrigger = true;
    // Kinematic, so gravity does not pull the sensor away from where the code puts it.
    sensorObj->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    auto* sensorLog = sensorObj->AddComponent<ContactLog>();

    driver.Step(40);
    // The ball falls 60 units in about 0.35 s, or 18 steps, so 40 steps include the landing. The
    // assertion also guards the front() call below.
    ASSERT_FALSE(ballLog->events.empty());
    EXPECT_EQ(ballLog->events.front(), "OnCollisionEnter2D(Floor)");
    EXPECT_EQ(floorLog->events.front(), "OnCollisionEnter2D(Ball)");

    // The pointer is moved by code onto the resting ball: a trigger, then leaving it again.
    sensorObj->transform().anchoredPosition = ball->transform().anchoredPosition;
    driver.Step(2);
    sensorObj->transform().anchoredPosition = {500, 0};
    driver.Step(2);
    std::vector<std::string> want{"OnTriggerEnter2D(Ball)", "OnTriggerExit2D(Ball)"};
    // Compares the whole log, so a repeated enter or any message from before the move would fail
    // too.
    EXPECT_EQ(sensorLog->events, want);

    // A destroyed object ends its contacts; the survivor hears the exit without a dangling partner.
    GameObject::Destroy(ball);
    driver.Step(2);
    EXPECT_EQ(floorLog->events.back(), "OnCollisionExit2D(-)");
}

TEST_F(PhysicsTest, ObjectsMovedByCodeCarryTheirBodiesAndKeepTheirSpeed) {
    Physics2D::SetGravity({0, 0});
    GameObject* ball = Ball("Ball", {0, 0});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetVelocity({100, 0});
    driver.Step(10);
    EXPECT_NEAR(ball->transform().position().x, 20.0f, 0.5f);

    ball->transform().anchoredPosition = {-300, 50};
    driver.Step();
    // One step at the kept speed adds 100 * 0.02 = 2 to the new place: -300 + 2 = -298.
    EXPECT_NEAR(ball->transform().position().x, -298.0f, 0.5f);
    EXPECT_NEAR(ball->transform().position().y, 50.0f, 0.01f);
    EXPECT_NEAR(rb->velocity().x, 100.0f, 0.01f);

    // An impulse of m·v adds v.
    rb->mass = 2;
    rb->Refresh();
    rb->AddForce({0, 200}, ForceMode2D::Impulse);
    // 200 / 2 = 100, which holds only if the mass of 2 is already in force. No step runs in
    // between, so the impulse must show in the velocity at once.
    EXPECT_NEAR(rb->velocity().y, 100.0f, 0.5f);
}

TEST_F(PhysicsTest, PointQueriesFollowMovedStaticCollidersAndForgetDestroyedOnes) {
    auto* sprite = GameObject::Create("Sprite");
    sprite->AddComponent<BoxCollider2D>()->size = {100, 100};
    auto* top = GameObject::Create("Top");
    top->transform().localZ = 1;
    top->AddComponent<BoxCollider2D>()->size = {40, 40};
    driver.Step();

    // Both boxes are centred on the origin with half sizes 50 and 20. Point (10, 10) is inside
    // both and goes to the one with localZ 1, while (45, 45) is inside the larger box only.
    EXPECT_EQ(Physics2D::OverlapPoint({10, 10}), top->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({45, 45}), sprite->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({300, 0}), nullptr);

    sprite->transform().anchoredPosition = {300, 0};  // a scrolling layer, between fixed steps
    // No step runs after the move, so the query itself has to take account of the new transform.
    EXPECT_EQ(Physics2D::OverlapPoint({300, 0}), sprite->GetComponent<Collider2D>());

    int before = Physics2D::bodyCount();
    GameObject::Destroy(sprite);
    driver.Step();
    // A collider without a Rigidbody2D counts as a body too, so destroying the sprite lowers the
    // count by one.
    EXPECT_EQ(Physics2D::bodyCount(), before - 1);
    EXPECT_EQ(Physics2D::OverlapPoint({300, 0}), nullptr);
}

TEST_F(PhysicsTest, DisablingTheBodyLeavesTheColliderStaticAndCopiesStartFresh) {
    Physics2D::SetGravity({0, -981});
    GameObject* ball = Ball("Ball", {0, 0});
    driver.Step(5);
    auto* rb = ball->GetComponent<Rigidbody2D>();
    rb->SetEnabled(false);
    float y = ball->transform().position().y;
    driver.Step(10);
    EXPECT_FLOAT_EQ(ball->transform().position().y, y);
    // With its body disabled the ball no longer falls, but its collider must still answer queries
    // where it stopped.
    EXPECT_NE(Physics2D::OverlapPoint({0, y}), nullptr);

    rb->SetEnabled(true);
    GameObject* copy = GameObject::Instantiate(*ball);
    // Moved well aside so that the copy does not overlap the ball it was made from.
    copy->transform().anchoredPosition.x = 500;
    driver.Step(5);
    EXPECT_LT(ball->transform().position().y, y);
    EXPECT_LT(copy->transform().position().y, y);
    EXPECT_EQ(Physics2D::bodyCount(), 2);

    // Removing the body before its collider, or the collider alone, is safe.
    GameObject::Destroy(copy->GetComponent<Rigidbody2D>());
    driver.Step();
    GameObject::Destroy(copy->GetComponent<CircleCollider2D>());
    driver.Step();
    // The copy's GameObject still exists, but with neither body nor collider it no longer counts;
    // only the ball is left.
    EXPECT_EQ(Physics2D::bodyCount(), 1);
}
