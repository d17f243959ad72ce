#pragma once
// The real slumride-server as a child process on 127.0.0.1 for tests: SQLite in a temporary folder, or a
// fresh database on the PostgreSQL cluster named by SLUMRIDE_TEST_PG (a postgresql:// address without a
// database) when a test asks for it. The port is picked by the server and read from its first line.
#include <sys/types.h>

#include <filesystem>
#include <string>

class ServerProcess {
  public:
    enum class Db { Sqlite, Postgres };
    struct Options {
        Db db = Db::Sqlite;
        std::string operatorToken = "operator-credential-for-tests";
        std::string extraConfig;  // JSON members added to the configuration, e.g. "\"failures_per_token\": 3"
    };

    ServerProcess() : ServerProcess(Options{}) {}
    explicit ServerProcess(Options options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts (or restarts on the same database); false with the reason in Error() when it did not come up.
    bool Start();
    void Kill9();
    void Stop();
    bool Running() const { return _pid > 0; }
    pid_t Pid() const { return _pid; }

    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path = {}) const { return _base + path; }
    const std::string& Error() const { return _error; }
    const std::filesystem::path& Dir() const { return _dir; }
    const Options& Opts() const { return _options; }

    // Runs a query on the server's database with the command-line client and answers its output.
    std::string Query(const std::string& sql) const;

    // The cluster for PostgreSQL runs, or empty when none is configured.
    static std::string PostgresCluster();

  private:
    Options _options;
    std::filesystem::path _dir;
    std::string _dbArg, _pgName, _base, _error;
    pid_t _pid = -1;
};

// "sqlite" / "postgresql": for test names of parameterized suites.
const char* DbName(ServerProcess::Db db);
