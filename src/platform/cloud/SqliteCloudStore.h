#pragma once
// The embedded cloud backend: documents in one SQLite file, for play on one machine and for tests.
// The device's anonymous user id is kept in `identityFile` (like a sign-in service's own storage), so
// it survives a reset of the game's preferences; two identity files on one database are two devices.
#include <filesystem>
#include <memory>

#include "platform/cloud/CloudStore.h"

namespace engine {

std::unique_ptr<CloudStore> MakeSqliteCloudStore(const std::filesystem::path& databaseFile,
                                                 const std::filesystem::path& identityFile);

}  // namespace engine
