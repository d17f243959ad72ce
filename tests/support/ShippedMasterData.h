#pragma once
// The shipped master data installed as the game's, in the three languages the build offers, for a test
// suite that reads real texts and records; Remove() takes it down again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "masterdata/GssDataHelper.h"
#include "masterdata/GssWorkbookLoader.h"
#include "masterdata/LanguageManager.h"
#include "masterdata/LocalizationData.h"

namespace testsupport {

inline void InstallShippedMasterData() {
    LanguageManager::SetAppLangList(std::vector<std::string>{"日本語", "英語", "韓国語"});
    GssMasterData data;
    const auto error = GssWorkbookLoader::Load(GssWorkbookLoader::DefaultDir(), data);
    ASSERT_FALSE(error.has_value()) << error->Text();
    GssWorkbookLoader::Install(data);
}

inline void RemoveShippedMasterData() {
    GssDataHelper::SetWorkbooks({});
    LocalizationData::SetInstance(nullptr);
    LanguageManager::SetAppLangList(std::nullopt);
}

}  // namespace testsupport
