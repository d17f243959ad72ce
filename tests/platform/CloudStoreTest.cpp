// The embedded cloud store: sign-in identity, merge semantics, generated ids, polling.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "PrefsTestDir.h"
#include "platform/Clock.h"
#include "platform/cloud/SqliteCloudStore.h"

namespace {

using engine::CloudDocument;
using engine::CloudServerTime;
using engine::CloudStore;
using engine::CloudTime;
using engine::CloudValue;

// Stored times are microseconds while the fake clock's Advance takes seconds: Advance(5) below is
// expected to appear as kNow + 5'000'000.
constexpr std::int64_t kNow = 1'767'225'600'000'000;  // the fake clock's start

class CloudStoreTest : public ::testing::Test {
protected:
    // The clock is global, so a new one is installed for each test. Time that one test adds
    // therefore does not shift the exact timestamps another test compares.
    void SetUp() override { engine::SetClock(std::make_unique<engine::FakeClock>(kNow)); }
    void TearDown() override { engine::SetClock(nullptr); }

    // The stores share one database file, but the identity file depends on the name. Device("a")
    // opened twice is thus one device after a restart, while "a" and "b" are two devices looking
    // at the same cloud.
    std::unique_ptr<CloudStore> Device(const std::string& name) {
        return engine::MakeSqliteCloudStore(dir / "cloud.sqlite", dir / (name + ".identity"));
    }
    // Polls once and expects the operation to be done then (and not before).
    template <typename Op>
    static const auto& Await(CloudStore& store, const Op& op) {
        // Even an operation the store could answer at once has to stay pending until Poll, so
        // callers can rely on results arriving at one point in the frame.
        EXPECT_FALSE(op->IsDone());
        store.Poll();
        EXPECT_TRUE(op->IsDone());
        EXPECT_EQ(op->Error(), "");
        // The callers pass a temporary operation, which dies at the end of their full expression.
        // They have to copy the result or use it within that expression; binding it to a reference
        // would leave it dangling.
        return op->Result();
    }

    PrefsTestDir dir;
};

TEST_F(CloudStoreTest, AnonymousUserStaysWithTheDevice) {
    auto a = Device("a");
    // Calling too early does not throw. The failure comes back through the operation after Poll,
    // like any other result.
    auto get = a->Get("Release", "x");
    a->Poll();
    EXPECT_EQ(get->Error(), "not signed in");

    std::string uid = Await(*a, a->SignInAnonymously());
    EXPECT_EQ(uid.size(), 28u);
    EXPECT_EQ(a->UserId(), uid);
    // Closing the first store before reopening the device means the same uid has to come from what
    // was saved on disk, not from memory.
    a.reset();
    auto again = Device("a");
    EXPECT_EQ(Await(*again, again->SignInAnonymously()), uid);
    auto b = Device("b");
    EXPECT_NE(Await(*b, b->SignInAnonymously()), uid);
}

TEST_F(CloudStoreTest, MergeSetKeepsUnnamedFieldsMergesMapsAndStampsServerTime) {
    auto s = Device("a");
    Await(*s, s->SignInAnonymously());
    // The fields cover the cases of the second merge: SaveData is merged into, DeviceInfo is
    // replaced, Big and Flag are not named at all. Big is 2^50, which would become 0 if cut to 32
    // bits.
    CloudDocument first = {
        {"SaveData", CloudValue::Map{{"Deru", 120}, {"IT:bag", "花束"}, {"rate", 0.5}}},
        {"DeviceInfo", CloudValue::Map{{"OS", "Linux"}}},
        {"Big", std::int64_t{1} << 50},
        {"Flag", true},
    };
    Await(*s, s->MergeSet("Release", "u1", first));

    // Moving the clock between the two writes lets UpdateTime tell the second write's time from
    // the starting time.
    dynamic_cast<engine::FakeClock&>(engine::Clock()).Advance(5);
    // Maps merge field by field; a null replaces; server time is the store's clock.
    auto merged = Await(*s, s->MergeSet("Release", "u1",
                                        {{"SaveData", CloudValue::Map{{"Deru", 300}, {"new", "n"}}},
                                         {"DeviceInfo", nullptr},
                                         {"UpdateTime", CloudServerTime{}}}));
    // In SaveData, Deru goes from 120 to 300 and "new" is added, while IT:bag and rate survive
    // because the second write did not name them. DeviceInfo stays present as a null field; it is
    // not removed.
    CloudDocument want = {
        {"SaveData", CloudValue::Map{{"Deru", 300}, {"IT:bag", "花束"}, {"rate", 0.5}, {"new", "n"}}},
        {"DeviceInfo", nullptr},
        {"Big", std::int64_t{1} << 50},
        {"Flag", true},
        {"UpdateTime", CloudTime{kNow + 5'000'000}},
    };
    EXPECT_TRUE(merged == want);
    // The merge already returned the combined document; reading it again checks that the same
    // content was stored.
    auto read = Await(*s, s->Get("Release", "u1"));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == want);

    // Emptying a map: null first, then the new map replaces it whole.
    Await(*s, s->MergeSet("Release", "u1", {{"SaveData", nullptr}}));
    // Without the null written first, this merge would keep Deru, IT:bag, rate and new beside
    // "only".
    auto replaced = Await(*s, s->MergeSet("Release", "u1", {{"SaveData", CloudValue::Map{{"only", 1}}}}));
    EXPECT_TRUE(*replaced.at("SaveData").AsMap() == (CloudValue::Map{{"only", 1}}));

    // A missing document is a successful answer without a value: Await also checks that the error
    // is empty.
    EXPECT_EQ(Await(*s, s->Get("Release", "nobody")), std::nullopt);
    EXPECT_EQ(Await(*s, s->ServerTime()).utcMicros, kNow + 5'000'000);
}

TEST_F(CloudStoreTest, ADocumentAddedOnOneDeviceIsFoundByItsIdOnAnother) {
    auto oldDevice = Device("old");
    std::string uid = Await(*oldDevice, oldDevice->SignInAnonymously());
    Await(*oldDevice, oldDevice->MergeSet("Release", uid, {{"SaveData", CloudValue::Map{{"Deru", 42}}}}));
    // The generated id serves as a transfer code. It leads to a small document holding the uid,
    // and the uid is the id of the save in "Release".
    std::string code = Await(*oldDevice, oldDevice->Add("SaveKeyList", {{"UserID", uid}}));
    EXPECT_EQ(code.size(), 20u);
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              std::string::npos);
    // Identical content still gets a fresh id, so ids are not derived from the fields.
    EXPECT_NE(Await(*oldDevice, oldDevice->Add("SaveKeyList", {{"UserID", uid}})), code);

    auto newDevice = Device("new");
    // The new device signs in as a user of its own and can still read both documents the old one
    // wrote.
    Await(*newDevice, newDevice->SignInAnonymously());
    auto key = Await(*newDevice, newDevice->Get("SaveKeyList", code));
    ASSERT_TRUE(key.has_value());
    const std::string* owner = key->at("UserID").AsString();
    ASSERT_NE(owner, nullptr);
    auto save = Await(*newDevice, newDevice->Get("Release", *owner));
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(*save->at("SaveData").Find("Deru")->AsInt(), 42);
    EXPECT_EQ(Await(*newDevice, newDevice->Get("SaveKeyList", "no-such-code")), std::nullopt);
}

TEST_F(CloudStoreTest, DocumentsNestedTooDeepAreRefusedNotRecursedInto) {
    auto s = Device("a");
    Await(*s, s->SignInAnonymously());
    // Wraps the leaf once per level: 2 gives {in: {in: "leaf"}}. At least one level is needed,
    // since with 0 the value is still a string and there is no map to return.
    auto nested = [](int levels) {
        CloudValue v = "leaf";
        for (int i = 0; i < levels; ++i) v = CloudValue::Map{{"in", std::move(v)}};
        return *v.AsMap();
    };
    // Checks both sides of the limit: exactly kCloudMaxDepth levels survive a round trip, one more
    // is refused by MergeSet and by Add.
    Await(*s, s->MergeSet("Release", "deepest", nested(engine::kCloudMaxDepth)));
    auto read = Await(*s, s->Get("Release", "deepest"));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == nested(engine::kCloudMaxDepth));
    auto merge = s->MergeSet("Release", "deeper", nested(engine::kCloudMaxDepth + 1));
    s->Poll();
    EXPECT_NE(merge->Error().find("nested deeper than"), std::string::npos) << merge->Error();
    auto add = s->Add("Release", nested(engine::kCloudMaxDepth + 1));
    s->Poll();
    EXPECT_NE(add->Error().find("nested deeper than"), std::string::npos) << add->Error();

    // A body some other writer left 10,000 levels deep is refused on reading.
    std::string body;
    // With one repetition instead of 10'000 the text would be ["m",{"a":["n"]}], so the brackets
    // balance and depth is what makes the body special.
    for (int i = 0; i < 10'000; ++i) body += R"(["m",{"a":)";
    body += R"(["n"])";
    for (int i = 0; i < 10'000; ++i) body += "}]";
    // A separate connection writes the row straight into the table, because MergeSet and Add would
    // refuse it before it was stored.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "cloud.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO docs(collection, id, body) VALUES('Release', 'bomb', ?1)", -1, &st,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, body.c_str(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
    auto bomb = s->Get("Release", "bomb");
    s->Poll();
    EXPECT_NE(bomb->Error().find("cannot be read"), std::string::npos) << bomb->Error();
}

TEST_F(CloudStoreTest, WithoutABackendEveryOperationFails) {
    engine::SetCloud(nullptr);
    // Cloud() must still return a usable object when no backend is set. Its operations fail in
    // PollCloud, so callers need no separate path for a missing cloud.
    auto op = engine::Cloud().SignInAnonymously();
    EXPECT_FALSE(op->IsDone());
    engine::PollCloud();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Ok());
    EXPECT_EQ(op->Error(), "cloud not available");
}

}  // namespace
