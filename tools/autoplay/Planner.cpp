#include "Planner.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/Log.h"
#include "support/StoryPlayer.h"

namespace autoplay {

namespace {

bool Starts(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

void WriteAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// Runs in the copy: the first errand that finishes, as lines "scenario" then its moves.
[[noreturn]] void PlanInCopy(int fd) {
    engine::SetLogSink([](engine::LogLevel, std::string_view) {});
    StoryPlayer::Drop();
    StoryPlayer player;
    std::string out;
    const auto targets = player.Targets();
    for (const auto& id : targets) {
        // Each try starts from the state as it is: a failed errand is tried in a copy of its own.
        int p[2];
        if (::pipe(p) != 0) break;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            std::string result;
            if (player.Errand(id)) {
                result = id + "\n";
                for (const auto& m : player.Moves()) result += m + "\n";
            }
            WriteAll(p[1], result);
            ::_exit(0);
        }
        ::close(p[1]);
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
        ::close(p[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!got.empty()) {
            out = got;
            break;
        }
    }
    WriteAll(fd, out);
    ::_exit(0);
}

}  // namespace

PlanMove ParseMove(const std::string& text) {
    PlanMove m;
    m.text = text;
    using K = PlanMove::Kind;
    if (Starts(text, "go ")) {
        m.kind = K::Go, m.place = text.substr(3);
    } else if (Starts(text, "leave ")) {
        m.kind = K::Leave, m.place = text.substr(6);
    } else if (Starts(text, "buy ")) {
        m.kind = K::Buy, m.item = text.substr(4);
    } else if (Starts(text, "sell ")) {
        m.kind = K::Sell, m.item = text.substr(5);
    } else if (text == "dig") {
        m.kind = K::Dig;
    } else if (Starts(text, "trade at ")) {
        const auto to = text.rfind(" to ");
        m.kind = K::Trade, m.place = text.substr(9, to - 9), m.amount = std::atoi(text.c_str() + to + 4);
    } else if (Starts(text, "earn to ")) {
        m.kind = K::Earn, m.amount = std::atoi(text.c_str() + 8);
    } else if (Starts(text, "ride on to ")) {
        m.kind = K::RideOn, m.place = text.substr(11);
    }
    return m;
}

Plan PlanNextErrand() {
    Plan plan;
    int p[2];
    if (::pipe(p) != 0) {
        plan.error = "no pipe";
        return plan;
    }
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        plan.error = "no fork";
        return plan;
    }
    if (pid == 0) {
        ::close(p[0]);
        PlanInCopy(p[1]);
    }
    ::close(p[1]);
    std::string got;
    char buf[4096];
    // The rules' walk takes milliseconds; a copy that hangs is given up after 60 s.
    bool timedOut = true;
    for (int waited = 0; waited < 60000;) {
        pollfd fd{p[0], POLLIN, 0};
        int r = ::poll(&fd, 1, 100);
        if (r == 0) {
            waited += 100;
            continue;
        }
        ssize_t n = ::read(p[0], buf, sizeof buf);
        if (n <= 0) {
            timedOut = false;
            break;
        }
        got.append(buf, size_t(n));
    }
    ::close(p[0]);
    int status = 0;
    if (timedOut) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        plan.error = "the rules' walk did not finish";
        return plan;
    }
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) plan.error = "the rules' walk failed";
    std::istringstream in(got);
    std::string line;
    if (std::getline(in, line)) plan.scenario = line;
    while (std::getline(in, line))
        if (!line.empty()) plan.moves.push_back(ParseMove(line));
    return plan;
}

}  // namespace autoplay
