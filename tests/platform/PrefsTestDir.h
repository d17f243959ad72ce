/*
 * Owns one uniquely named folder from construction to destruction and builds paths inside it.
 */
#pragma once
// A fresh temporary folder per test for the preferences tests; removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class PrefsTestDir {
public:
    PrefsTestDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "slumride-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so tmpl then holds the real folder name.
        if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
        _path = tmpl;
    }
    ~PrefsTestDir() {
        std::error_code ec;
        // With an error code, a failed removal does not throw from the destructor.
        std::filesystem::remove_all(_path, ec);
    }
    PrefsTestDir(const PrefsTestDir&) = delete;
    PrefsTestDir& operator=(const PrefsTestDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};
