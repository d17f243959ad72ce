// slumride-server under load from 32 concurrent keep-alive clients on loopback: merge writes of a real
// exported save and transfer-code reads, on SQLite and (when SLUMRIDE_TEST_PG names a cluster) on
// PostgreSQL. Reports requests per second, the median and 99th-percentile latency, and the server
// process's CPU time per request (user + system; it holds when other work on the machine slows the rest).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/Preferences.h"
#include "platform/cloud/CloudJson.h"
#include "state/SaveData.h"
#include "support/ServerProcess.h"

namespace {

using Json = nlohmann::json;
// Load gives each client its own connection and its own thread, so this figure also multiplies the
// request count of every run.
constexpr int kClients = 32;

// The save of a game well under way (about 400 keys), exported as the upload sends it.
std::string SaveBody() {
    // The in-memory store replaces the process's preferences, so the keys written below are the
    // whole save and no player's stored data is read or changed.
    engine::SetPrefs(engine::MakeMemoryPreferences());
    SaveData::Save("Deru", 12'345);
    SaveData::Save("M:Current", 41.5f);
    SaveData::Save("SC:IDs", SaveData::StringList{"1章-3", "FL-2", "MS-1"});
    for (int i = 0; i < 400; ++i)
        SaveData::Save("IT:Sold" + std::to_string(i), "品物" + std::to_string(i), true);
    engine::CloudValue::Map save;
    // Saved values come back as an integer, a double or a string. The last branch uses std::get,
    // which throws if a fourth kind is ever added to the variant without a case here.
    for (auto& [k, v] : SaveData::ToDictionary()) {
        if (auto* n = std::get_if<std::int64_t>(&v))
            save.insert_or_assign(k, *n);
        else if (auto* d = std::get_if<double>(&v))
            save.insert_or_assign(k, *d);
        else
            save.insert_or_assign(k, std::get<std::string>(v));
    }
    // The body has the shape {"fields": {...}, "replace": ["SaveData"]}; the inner braces around
    // the one name make a JSON array.
    engine::CloudDocument fields{{"SaveData", std::move(save)}, {"UpdateTime", engine::CloudServerTime{}}};
    return Json{{"fields", engine::CloudDocumentToJson(fields)}, {"replace", {"SaveData"}}}.dump();
}

// The port stays 0 until the process has started, and Load reads 0 as a failed start.
struct Server {
    std::unique_ptr<ServerProcess> process;
    std::string host;
    int port = 0;
};
// A database and the settings the server runs with.
struct Setup {
    ServerProcess::Db db;
    // Extra JSON settings without a leading comma, since Running adds it. Empty adds nothing.
    const char* config = "";
};
// Starts the server for a setup on first use and hands out the same one afterwards, so benchmarks
// with equal setups share a process and its database. The settings text is part of the key, which
// gives the reduced-sync variant a server of its own. References stay valid because std::map does
// not move its elements.
Server& Running(const Setup& setup) {
    static std::map<std::pair<ServerProcess::Db, std::string>, Server> servers;
    auto& s = servers[{setup.db, setup.config}];
    // The process pointer is set even when Start fails, so a failed start is not repeated by the
    // next benchmark with that setup.
    if (!s.process) {
        std::string config =
            "\"threads\": 96, \"failures_per_token\": 1000000, \"failures_per_address\": 1000000";
        if (*setup.config) config += std::string(", ") + setup.config;
        s.process =
            std::make_unique<ServerProcess>(ServerProcess::Options{.db = setup.db, .extraConfig = config});
        if (s.process->Start()) {
            auto url = s.process->Url();  // http://127.0.0.1:PORT
            s.host = "127.0.0.1";
            // Takes the digits after the last colon; the earlier colon belongs to "http:".
            s.port = std::stoi(url.substr(url.rfind(':') + 1));
        }
    }
    return s;
}

// CPU seconds a process has used (user + system), from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The second field is the program name in parentheses, which may itself hold spaces or
    // parentheses, so counting starts after the last one. A process that is gone gives no text and
    // counts as 0 seconds.
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double ticks = 0;
    // Skipping ") " makes the first word read field 3, hence the start value.
    for (int i = 3; fields >> f && i <= 15; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);  // utime, stime
    // Ticks become seconds: at 100 ticks per second, 250 ticks are 2.5 s. Short runs are therefore
    // measured coarsely.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Signed {
    std::string uid, token;
};
// A request without an answer is read as an empty object and yields an empty uid and token.
Signed SignIn(httplib::Client& c) {
    auto r = c.Post("/v1/signin", "{}", "application/json");
    auto j = Json::parse(r ? r->body : "{}", nullptr, false);
    return {j.value("uid", ""), j.value("token", "")};
}

// Runs `perClient` requests on each of the clients at once; `request` answers whether it succeeded.
template <typename Prepare, typename Request>
void Load(benchmark::State& state, const Setup& setup, int perClient, Prepare prepare, Request request) {
    auto& server = Running(setup);
    if (setup.db == ServerProcess::Db::Postgres && ServerProcess::PostgresCluster().empty())
        return state.SkipWithError("no PostgreSQL cluster (SLUMRIDE_TEST_PG)");
    if (!server.port) return state.SkipWithError(server.process->Error().c_str());
    std::vector<double> latencies;
    std::int64_t failures = 0, done = 0;
    double seconds = 0, serverCpu = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<httplib::Client>> clients;
        // The element type follows whatever prepare returns: a Signed for the writes, a Reader for
        // the code reads.
        std::vector<decltype(prepare(std::declval<httplib::Client&>()))> prepared;
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<httplib::Client>(server.host, server.port));
            clients.back()->set_keep_alive(true);
            clients.back()->set_tcp_nodelay(true);
            // Preparation runs one client after another before the clock and the CPU reading
            // start, so sign-ins and first uploads stay out of the results.
            prepared.push_back(prepare(*clients.back()));
        }
        std::mutex m;
        const double cpu0 = CpuSeconds(server.process->Pid());
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        // The index is captured by value because the loop moves on while threads run. Each thread
        // touches only its own client and prepared entry, so neither vector needs a lock.
        for (int i = 0; i < kClients; ++i)
            threads.emplace_back([&, i] {
                // Latencies are gathered per thread and merged once at the end, which keeps
                // waiting for the lock out of the measured requests.
                std::vector<double> mine;
                std::int64_t bad = 0;
                for (int n = 0; n < perClient; ++n) {
                    const auto t0 = std::chrono::steady_clock::now();
                    // A failed request still adds a latency and still counts as done, so the other
                    // counters can only be trusted when "failed" is 0.
                    if (!request(*clients[i], prepared[i], n)) ++bad;
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                            .count());
                }
                std::lock_guard lock(m);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
                failures += bad;
            });
        for (auto& t : threads) t.join();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The registrations use manual time; the library's own clock would include connecting and
        // preparing the clients.
        state.SetIterationTime(s);
        serverCpu += CpuSeconds(server.process->Pid()) - cpu0;
        seconds += s;
        done += static_cast<std::int64_t>(kClients) * perClient;
    }
    std::sort(latencies.begin(), latencies.end());
    // Picks the sample at the rounded-down rank: with 9,600 latencies, 0.99 * 9,599 = 9,503.01
    // gives index 9,503. The vector must already be sorted.
    auto at = [&](double q) {
        return latencies.empty() ? 0 : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
    };
    state.counters["req_per_s"] = static_cast<double>(done) / seconds;
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["failed"] = static_cast<double>(failures);
    state.counters["server_cpu_us"] = done ? serverCpu * 1e6 / static_cast<double>(done) : 0;
}

// Each client signs in once and then patches its own document 100 times, so clients never write to
// the same document.
void BM_MergeWrites(benchmark::State& state, Setup db) {
    static const std::string body = SaveBody();
    Load(
        state, db, 100, [](httplib::Client& c) { return SignIn(c); },
        [&](httplib::Client& c, const Signed& who, int) {
            auto r = c.Patch(("/v1/docs/Release/" + who.uid).c_str(),
                             {{"Authorization", "Bearer " + who.token}}, body, "application/json");
            return r && r->status == 200;
        });
    state.counters["body_kib"] = static_cast<double>(body.size()) / 1024;
}

// Each client reads another player's save through its transfer code, as a second device does.
void BM_CodeReads(benchmark::State& state, Setup db) {
    static const std::string body = SaveBody();
    struct Reader {
        Signed who;
        std::string code, owner;
    };
    Load(
        state, db, 300,
        [](httplib::Client& c) {
            // Both identities are made over one connection: the owner uploads the save and creates
            // the code, and the reader later fetches it with its own token.
            Signed owner = SignIn(c), reader = SignIn(c);
            c.Patch(("/v1/docs/Release/" + owner.uid).c_str(), {{"Authorization", "Bearer " + owner.token}},
                    body, "application/json");
            // The raw string is cut open to insert the uid, giving
            // {"fields":{"UserID":["s","<uid>"]}}. The id in the answer is the transfer code.
            auto r = c.Post("/v1/docs/SaveKeyList", {{"Authorization", "Bearer " + owner.token}},
                            R"({"fields":{"UserID":["s",")" + owner.uid + "\"]}}", "application/json");
            auto j = Json::parse(r ? r->body : "{}", nullptr, false);
            return Reader{reader, j.value("id", ""), owner.uid};
        },
        [](httplib::Client& c, const Reader& r, int) {
            auto a = c.Get(("/v1/docs/SaveKeyList/" + r.code).c_str(),
                           {{"Authorization", "Bearer " + r.who.token}});
            return a && a->status == 200;
        });
}

BENCHMARK_CAPTURE(BM_MergeWrites, sqlite, Setup{ServerProcess::Db::Sqlite})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// No disk flush per commit: what the disk's flush time costs the writes (see server/README.md).
BENCHMARK_CAPTURE(BM_MergeWrites, sqlite_sync_normal,
                  Setup{ServerProcess::Db::Sqlite, R"("sqlite_sync": "normal")"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CodeReads, sqlite, Setup{ServerProcess::Db::Sqlite})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeWrites, postgresql, Setup{ServerProcess::Db::Postgres})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CodeReads, postgresql, Setup{ServerProcess::Db::Postgres})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
