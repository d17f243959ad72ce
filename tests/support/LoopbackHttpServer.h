#pragma once
// A small HTTP/1.1 server for tests: binds 127.0.0.1 on a free port, serves handlers by path on its own
// threads (one per connection, so slow handlers do not block others), records every request, and can
// answer redirects and delayed replies. Connections close after each reply.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;  // as sent: path and query
        std::string path;    // without the query
        std::string query;   // after '?', still encoded
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // Case-insensitive header look-up.
        std::optional<std::string> Header(std::string_view name) const;
        // A query parameter, percent-decoded ('+' is a space).
        std::optional<std::string> Query(std::string_view name) const;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/plain; charset=utf-8";
        std::vector<std::pair<std::string, std::string>> headers;
        double delaySeconds = 0;  // held back this long (cut short when the server stops)
    };
    using Handler = std::function<Reply(const Request&)>;

    LoopbackHttpServer();  // listening when constructed
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return _port; }
    // "http://127.0.0.1:<port>" + pathAndQuery.
    std::string Url(std::string_view pathAndQuery = "/") const;

    // Handlers are chosen by exact path; an unknown path answers 404 "not found". Handlers run on the
    // server's threads, possibly several at once.
    void Handle(std::string path, Handler handler);
    void Serve(std::string path, Reply reply);
    void Redirect(std::string path, std::string location, int status = 302);

    // Requests in the order they were read (recorded before the handler runs).
    std::vector<Request> Requests() const;
    std::size_t RequestCount() const;
    // Waits until at least n requests were read, or the time runs out.
    bool WaitForRequests(std::size_t n, double timeoutSeconds) const;

    // Stops accepting, cuts delays short, closes open connections and joins every thread.
    void Stop();

    // A local port on which nothing listens (bound and released at once): for "connection refused".
    static int UnusedPort();

private:
    void AcceptLoop();
    void ServeConnection(int fd);
    bool Sleep(double seconds);  // false when stopped

    int _listen = -1;
    int _wake[2] = {-1, -1};
    int _port = 0;
    std::thread _acceptThread;

    mutable std::mutex _mutex;
    mutable std::condition_variable _cv;
    bool _stopping = false;
    std::map<std::string, Handler, std::less<>> _handlers;
    std::vector<Request> _requests;
    std::vector<std::thread> _connections;
    std::vector<int> _openFds;
};
