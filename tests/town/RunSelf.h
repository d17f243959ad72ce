#pragma once
// Starts this test program again as a child running one test, with extra environment. Everything the
// child needs is made before fork: between fork and exec the child must not allocate, since another
// thread of this process (a page decoder, the store's writer) may hold the allocator's lock.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// `extraEnv` as "NAME=value"; `closeInChild` is closed in the child before exec (-1: none).
inline pid_t RunSelf(const std::string& filter, std::vector<std::string> extraEnv, int closeInChild) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string arg = "--gtest_filter=" + filter;
    for (char** e = environ; *e; ++e) extraEnv.emplace_back(*e);  // ours first: getenv takes the first
    std::vector<char*> envp;
    for (auto& s : extraEnv) envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(arg.c_str()), nullptr};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (closeInChild >= 0) ::close(closeInChild);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    return child;
}

}  // namespace testsupport
