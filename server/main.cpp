// slumride-server: the game's cloud saves, spreadsheet endpoint and analytics.
//   slumride-server --db sqlite:FILE | --db postgresql://... [--host 127.0.0.1] [--port 8420]
//                   [--config FILE] [--threads N]
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Backend.h"
#include "Service.h"

namespace {

int Usage() {
    std::fputs(
        "usage: slumride-server --db sqlite:FILE|postgresql://... [--host H] [--port N] [--config FILE]"
        " [--threads N]\n",
        stderr);
    return 2;
}

// The configuration file is JSON; the operator credential may also come from SLUMRIDE_OPERATOR_TOKEN.
bool ReadConfig(const std::string& file, server::ServiceConfig& cfg, int& threads, server::SqliteSync& sync) {
    if (!file.empty()) {
        std::ifstream in(file);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (!in || j.is_discarded() || !j.is_object()) {
            std::fprintf(stderr, "slumride-server: %s is no JSON object\n", file.c_str());
            return false;
        }
        try {
            cfg.operatorToken = j.value("operator_token", cfg.operatorToken);
            cfg.analyticsSsid = j.value("analytics_ssid", cfg.analyticsSsid);
            cfg.maxBodyBytes = j.value("max_body_bytes", cfg.maxBodyBytes);
            cfg.maxEventsPerBatch = j.value("max_events_per_batch", cfg.maxEventsPerBatch);
            cfg.failureWindowSeconds = j.value("failure_window_seconds", cfg.failureWindowSeconds);
            cfg.failuresPerToken = j.value("failures_per_token", cfg.failuresPerToken);
            cfg.failuresPerAddress = j.value("failures_per_address", cfg.failuresPerAddress);
            threads = j.value("threads", threads);
            const std::string mode = j.value("sqlite_sync", std::string("full"));
            if (mode != "full" && mode != "normal") {
                std::fprintf(stderr, "slumride-server: %s: sqlite_sync is \"full\" or \"normal\"\n",
                             file.c_str());
                return false;
            }
            sync = mode == "full" ? server::SqliteSync::Full : server::SqliteSync::Normal;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "slumride-server: %s: %s\n", file.c_str(), e.what());
            return false;
        }
    }
    if (const char* t = std::getenv("SLUMRIDE_OPERATOR_TOKEN"); t && *t) cfg.operatorToken = t;
    if (!cfg.operatorToken.empty() && cfg.operatorToken.size() < 16) {
        std::fputs("slumride-server: the operator credential must have at least 16 characters\n", stderr);
        return false;
    }
    if (cfg.failureWindowSeconds <= 0) cfg.failureWindowSeconds = 600;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, host = "127.0.0.1", config;
    int port = 8420, threads = 64;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        std::string v = argv[++i];
        if (a == "--db")
            db = v;
        else if (a == "--host")
            host = v;
        else if (a == "--port")
            port = std::atoi(v.c_str());
        else if (a == "--config")
            config = v;
        else if (a == "--threads")
            threads = std::atoi(v.c_str());
        else
            return Usage();
    }
    server::ServiceConfig cfg;
    server::SqliteSync sync = server::SqliteSync::Full;
    if (db.empty() || !ReadConfig(config, cfg, threads, sync)) return Usage();

    std::unique_ptr<server::Backend> backend;
    try {
        if (db.starts_with("sqlite:"))
            backend = server::OpenSqliteBackend(db.substr(7), sync);
        else if (db.starts_with("postgresql://") || db.starts_with("postgres://"))
            backend = server::OpenPostgresBackend(db, std::max(4, threads / 2));
        else
            return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slumride-server: %s\n", e.what());
        return 1;
    }

    httplib::Server http;
    // Every keep-alive connection holds a worker, so there are enough for many clients at once.
    http.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(std::max(threads, 8)));
    };
    http.set_tcp_nodelay(true);  // answers go out at once, not after the peer's delayed ack
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    // An idle keep-alive connection holds its worker, so it is let go soon.
    http.set_keep_alive_timeout(2);
    // A busy client keeps its connection for many requests instead of connecting again every few.
    http.set_keep_alive_max_count(100);
    server::InstallRoutes(http, *backend, cfg);

    // SIGTERM and SIGINT end the server cleanly: a thread waits for them, since a handler may not stop it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread([&http, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        http.stop();
    }).detach();
    int bound = port;
    if (port == 0) {
        bound = http.bind_to_any_port(host);
    } else if (!http.bind_to_port(host, port)) {
        bound = -1;
    }
    if (bound <= 0) {
        std::fprintf(stderr, "slumride-server: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("slumride-server listening on http://%s:%d\n", host.c_str(), bound);
    std::fflush(stdout);
    http.listen_after_bind();
    return 0;
}
