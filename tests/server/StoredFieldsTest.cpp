// Documents kept one row per field: the texts written read back as the same values, merges through the
// backend keep what they do not name, and a file of the former one-row layout is carried over whole.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cmath>
#include <filesystem>

#include "Backend.h"
#include "StoredFields.h"
#include "platform/cloud/CloudJson.h"

namespace {

using engine::CloudDocument;
using engine::CloudValue;
using nlohmann::json;

TEST(StoredFields, TaggedTextsReadBackAsTheValuesWritten) {
    const engine::CloudTime now{1'700'000'000'123'456};
    const CloudValue cases[] = {
        nullptr,
        true,
        false,
        0,
        std::int64_t{-9'223'372'036'854'775'807 - 1},
        0.1,
        -0.0,
        1e300,
        5e-324,
        2.5,
        "",
        "quote \" backslash \\ tab \t newline \n bell \x07 del \x7f",
        "日本語 한국어 é",
        engine::CloudTime{-5},
        engine::CloudServerTime{},
        CloudValue::Map{{"", 1}, {"a\"b", CloudValue::Map{{"deep", engine::CloudServerTime{}}}}, {"z", "x"}},
    };
    for (const CloudValue& v : cases) {
        const std::string text = server::TaggedText(v, now);
        CloudDocument expected;
        engine::CloudMerge(expected, {{"f", v}}, now);  // server times resolved
        EXPECT_EQ(engine::CloudFromJson(json::parse(text)), expected.at("f")) << text;
        EXPECT_EQ(json::parse(text), engine::CloudToJson(expected.at("f"))) << text;
    }
}

// A temporary folder of its own, removed afterwards.
class StoredDocuments : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "slumride-fields-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(StoredDocuments, MergesWriteOnlyTheirFieldsAndOldFilesAreCarriedOver) {
    const std::string file = (dir / "cloud.sqlite").string();
    // A file as the former layout wrote it: one row of the whole document.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE docs(collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL,"
                         " PRIMARY KEY(collection, id)) WITHOUT ROWID;"
                         "INSERT INTO docs VALUES('Release', 'old',"
                         " '{\"SaveData\":[\"m\",{\"Deru\":[\"i\",7]}],\"DeviceInfo\":[\"m\",{\"OS\":[\"s\","
                         "\"L\"]}]}');"
                         "INSERT INTO docs VALUES('Release', 'empty', '{}');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    auto db = server::OpenSqliteBackend(file);
    const CloudDocument old = {{"SaveData", CloudValue::Map{{"Deru", 7}}},
                               {"DeviceInfo", CloudValue::Map{{"OS", "L"}}}};
    EXPECT_EQ(engine::CloudDocumentFromJson(json::parse(db->GetDoc("Release", "old").value_or("null"))), old);
    EXPECT_EQ(db->GetDoc("Release", "empty"), "{}") << "an empty document still exists";
    EXPECT_EQ(db->GetDoc("Release", "nobody"), std::nullopt);

    const engine::CloudTime now{42};
    // A map merges field by field into the stored one, a replaced map is taken whole, a server time resolved.
    auto text = db->MergeDoc("Release", "old",
                             {{"DeviceInfo", CloudValue::Map{{"Model", "X"}}},
                              {"SaveData", CloudValue::Map{{"Kolibe", 1}}},
                              {"UpdateTime", engine::CloudServerTime{}}},
                             {"SaveData"}, now);
    const CloudDocument after = {{"SaveData", CloudValue::Map{{"Kolibe", 1}}},
                                 {"DeviceInfo", CloudValue::Map{{"Model", "X"}, {"OS", "L"}}},
                                 {"UpdateTime", now}};
    EXPECT_EQ(engine::CloudDocumentFromJson(json::parse(text)), after);
    db.reset();
    db = server::OpenSqliteBackend(file);  // opened again: nothing moved twice, nothing lost
    EXPECT_EQ(engine::CloudDocumentFromJson(json::parse(db->GetDoc("Release", "old").value_or("null"))),
              after);
}

}  // namespace
