/*
 * Chooses the next errand by playing each candidate through in a forked process and comparing what
 * the finished ones cost. PlanNextErrand forks a copy for PlanInCopy, which forks again for each
 * target it tries and sends its choice back through a pipe. The processes share only that text,
 * and its order matters: '#' lines for failed errands, then a scenario id, then one move a line
 * for ParseMove.
 */
#include "Planner.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "platform/Log.h"
#include "state/PlayerData.h"
#include "state/ShopData.h"
#include "support/StoryPlayer.h"

#include <algorithm>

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

// Moves weigh one each; earning or selling towards an amount weighs what is still missing, by the hundred.
double Cost(const std::string& lines) {
    // The first line is the scenario id and weighs nothing. The caller has played no errand
    // itself, so amounts count from the starting state: with 300 Deru, "earn to 1300" costs (1300
    // - 300) / 100 = 10, as much as ten plain moves.
    std::istringstream in(lines);
    std::string line;
    std::getline(in, line);
    double cost = 0;
    while (std::getline(in, line)) {
        const PlanMove m = ParseMove(line);
        if (m.kind == PlanMove::Kind::Earn)
            cost += std::max(0, m.amount - PlayerData::Deru()) / 100.0;
        else if (m.kind == PlanMove::Kind::Trade)
            cost += std::max(0, m.amount - ShopData::GetSales(m.place)) / 100.0;
        else
            cost += 1;
    }
    return cost;
}

// Runs in the copy: the first errand that finishes, as lines "scenario" then its moves.
[[noreturn]] void PlanInCopy(int fd) {
    engine::SetLogSink([](engine::LogLevel, std::string_view) {});
    StoryPlayer::Drop();
    StoryPlayer player;
    std::string out, tried;
    double bestCost = 0;
    const auto targets = player.Targets();
    for (const auto& id : targets) {
        // Each try starts from the state as it is: a failed errand is tried in a copy of its own.
        int p[2];
        if (::pipe(p) != 0) break;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            std::string result;
            const bool done = player.Errand(id);
            // A failed errand has to stay on one line, such as "#go X; dig; ", because the reader
            // takes each '#' line as one errand.
            result = done ? id + "\n" : "#";
            for (const auto& m : player.Moves()) result += m + (done ? "\n" : "; ");
            WriteAll(p[1], result);
            ::_exit(0);
        }
        ::close(p[1]);
        // Read to the end before waitpid: a child with more text than the pipe holds would block
        // in write and never exit.
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
        ::close(p[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!got.empty() && got[0] != '#') {
            // The errand a player would pick: the least grinding for money or sales, the main route first.
            const double cost = Cost(got);
            // Strictly less, so the earlier target wins a tie. A cost of 2 or below, such as two
            // plain moves, ends the search at once.
            if (out.empty() || cost < bestCost) out = got, bestCost = cost;
            if (cost <= 2) break;
            continue;
        }
        tried += "#" + id + (got.empty() ? "" : " " + got.substr(1)) + "\n";
    }
    WriteAll(fd, tried + out);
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
        // For "trade at Bar to 500", `to` is 12: the place is the 3 characters from 9 and the
        // number starts at 16. Searching from the right keeps a place name containing " to "
        // whole.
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
    // Only silent polls count towards the limit, 100 ms each.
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
    // Whatever text arrived is still parsed below, so a plan can hold an error and moves together.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) plan.error = "the rules' walk failed";
    std::istringstream in(got);
    std::string line;
    while (std::getline(in, line) && !line.empty() && line[0] == '#') plan.failed.push_back(line.substr(1));
    // The loop above has already read the first line without '#', the scenario id. If the text
    // ends in a failed line without a line break, `line` still holds that one, hence the second
    // test.
    if (!line.empty() && line[0] != '#') plan.scenario = line;
    while (std::getline(in, line))
        if (!line.empty()) plan.moves.push_back(ParseMove(line));
    return plan;
}

}  // namespace autoplay
