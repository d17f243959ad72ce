/*
 * Gives a test a folder that is emptied on construction and deleted on destruction, with file
 * access by paths relative to it.
 */
#pragma once
// A scratch master-data folder in the build tree for one test, removed afterwards.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include "slumride_test_paths.h"

class GssScratchDir {
  public:
    std::filesystem::path root;

    // Needs a running test, since current_test_info is null outside one. Suite and test name form
    // the path, so tests of different names do not share a folder, and clearing it first drops
    // what an aborted run left.
    GssScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::path(SLUMRIDE_BINARY_DIR) / "gss_scratch" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~GssScratchDir() { std::filesystem::remove_all(root); }

    void Write(const std::string& rel, const std::string& content) const {
        const auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        // Binary mode keeps CRLF and invalid bytes exactly as given.
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(root / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string Path(const std::string& rel) const { return (root / rel).string(); }
};
