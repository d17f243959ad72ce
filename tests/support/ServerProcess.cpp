/*
 * Runs a slumride-server child for a test and learns its address from its standard output. The
 * constructor makes the folder and configuration, Start picks a database once and launches the
 * binary, and the destructor kills the child before it removes database and folder. _dbArg
 * outlives Stop and Kill9, so a later Start reopens the same data. _pid above zero marks a child
 * that has not been reaped yet.
 */
#include "support/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "slumride_test_paths.h"

namespace {

// Together with the process id it gives each PostgreSQL database of this test process its own
// name.
std::atomic<int> g_counter{0};

// Connects to the cluster's postgres database, because a database cannot be dropped from a session
// inside it. The statement stands between single quotes in a shell command, so it must contain
// none itself.
bool Psql(const std::string& cluster, const std::string& sql) {
    std::string cmd =
        "psql -q -X -v ON_ERROR_STOP=1 '" + cluster + "/postgres' -c '" + sql + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace

const char* DbName(ServerProcess::Db db) {
    return db == ServerProcess::Db::Sqlite ? "sqlite" : "postgresql";
}

std::string ServerProcess::PostgresCluster() {
    const char* v = std::getenv("SLUMRIDE_TEST_PG");
    return v ? v : "";
}

ServerProcess::ServerProcess(Options options) : _options(std::move(options)) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "slumride-server-XXXXXX").string();
    if (mkdtemp(tmpl.data())) _dir = tmpl;
    std::ofstream cfg(_dir / "server.json");
    // The comma is written only when there are extra members, so the JSON stays well formed
    // without them.
    cfg << "{\"operator_token\": \"" << _options.operatorToken << "\", \"threads\": 48"
        << (_options.extraConfig.empty() ? "" : ", ") << _options.extraConfig << "}\n";
}

ServerProcess::~ServerProcess() {
    Kill9();  // every write is durable already; a clean stop would wait out idle connections
    // Comes after the kill, since PostgreSQL refuses to drop a database that still has sessions.
    if (!_pgName.empty()) Psql(PostgresCluster(), "DROP DATABASE IF EXISTS " + _pgName);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
}

bool ServerProcess::Start() {
    Stop();
    if (_dbArg.empty()) {
        if (_options.db == Db::Sqlite) {
            _dbArg = "sqlite:" + (_dir / "cloud.sqlite").string();
        } else {
            const std::string cluster = PostgresCluster();
            if (cluster.empty()) {
                _error = "SLUMRIDE_TEST_PG names no PostgreSQL cluster";
                return false;
            }
            std::string name = "slumride_t" + std::to_string(getpid()) + "_" + std::to_string(g_counter++);
            if (!Psql(cluster, "DROP DATABASE IF EXISTS " + name) ||
                !Psql(cluster, "CREATE DATABASE " + name)) {
                _error = "cannot create a database on " + cluster;
                return false;
            }
            // Set only once the database exists; the destructor drops nothing while it is empty.
            _pgName = name;
            _dbArg = cluster + "/" + name;
        }
    }
    int out[2];
    // Both pipe ends close at exec, while the copy dup2 puts on descriptor 1 stays open as the
    // server's output.
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    const std::string exe = std::string(SLUMRIDE_BINARY_DIR) + "/server/slumride-server";
    const std::string cfg = (_dir / "server.json").string();
    std::vector<std::string> args = {exe, "--db", _dbArg, "--port", "0", "--config", cfg};
    _pid = fork();
    if (_pid == 0) {
        dup2(out[1], 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and buffers inherited from
        // the test process.
        _exit(127);
    }
    // Without this close the parent would hold a write end itself, and read would never report the
    // end when the child dies early.
    close(out[1]);
    // The first line names the address; give a slow (sanitizer) start some seconds.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    auto at = line.find("http://");
    if (at == std::string::npos) {
        _error = "the server did not start: " + line;
        Kill9();
        return false;
    }
    _base = line.substr(at, line.find('\n', at) - at);
    return true;
}

void ServerProcess::Kill9() {
    if (_pid <= 0) return;
    kill(_pid, SIGKILL);
    // Reaps the child, so no zombie is left and the process id is given back.
    waitpid(_pid, nullptr, 0);
    _pid = -1;
}

void ServerProcess::Stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    // A clean stop waits for workers idling on a keep-alive connection (the server lets them go after 2 s).
    for (int i = 0; i < 500; ++i) {
        if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
            _pid = -1;
            return;
        }
        // 500 rounds of 10 ms give the server about 5 s before Kill9 ends it.
        usleep(10000);
    }
    Kill9();
}

// The statement stands between double quotes in a shell command, so the shell still expands dollar
// signs and backquotes in it, and a double quote would end it.
std::string ServerProcess::Query(const std::string& sql) const {
    const std::string cmd = _options.db == Db::Sqlite
                                ? "sqlite3 '" + (_dir / "cloud.sqlite").string() + "' \"" + sql + "\""
                                : "psql -qtAX '" + _dbArg + "' -c \"" + sql + "\"";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}
