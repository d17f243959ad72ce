#pragma once
// The preferences store of the game: an SQLite file, read through an in-memory map and written behind.
// Reads and writes touch only memory; changed keys are flushed in one transaction on Save() and from
// Tick() once the flush interval has passed, so a crash loses at most the last interval.
#include <filesystem>
#include <memory>

#include "platform/Preferences.h"

namespace engine {

struct SqlitePreferencesOptions {
    // Longest time, in unscaled seconds, that a change waits in memory while Tick() is being called.
    double flushIntervalSeconds = 2.0;
};

// Opens (or creates) the store at `file`, creating its folder. A file that is not a readable store of
// ours is renamed to "<file>.broken-<UTC time>" with a logged message, and a fresh store starts. When the
// file cannot be used at all (no permission, locked by another process) the store lives in memory for
// this run and says so in the log; nothing on disk is touched then.
std::unique_ptr<Preferences> MakeSqlitePreferences(const std::filesystem::path& file,
                                                   SqlitePreferencesOptions options = {});

// $XDG_DATA_HOME/slumride/prefs.sqlite, or ~/.local/share/slumride/prefs.sqlite when it is unset.
std::filesystem::path DefaultPrefsPath();

}  // namespace engine
