#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// Decodes the form style of query text, where '+' means a space: "a+b%21" gives "a b!". A '%'
// without two hex digits after it is kept as it stands, so "50%" comes back unchanged.
std::string PercentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // send may take only part of the data, so the loop drops what went out and goes on with
        // the rest. MSG_NOSIGNAL turns a peer that has already closed into an error return;
        // without it SIGPIPE would end the process.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads from the socket into buf until it holds at least `want` bytes; false on close or error.
bool ReadAtLeast(int fd, std::string& buf, std::size_t want) {
    char chunk[16384];
    while (buf.size() < want) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // May append more than was asked for, up to a whole chunk. Callers keep the surplus in
        // buf, as it belongs to the next part of the request.
        buf.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until `marker` appears in buf; answers its position or npos on close, error or overflow.
std::size_t ReadUntil(int fd, std::string& buf, std::string_view marker, std::size_t from = 0) {
    for (;;) {
        // Searches again from the same place after each read, so a marker split between two reads
        // is still found.
        auto pos = buf.find(marker, from);
        if (pos != std::string::npos) return pos;
        // Asking for one byte more than is held means waiting for a single successful recv. The
        // limit of 1 MiB is tested only when the marker is absent.
        if (buf.size() > (1u << 20) || !ReadAtLeast(fd, buf, buf.size() + 1)) return std::string::npos;
    }
}

}  // namespace

// Compares names without regard to case, and the first of several equal headers wins.
std::optional<std::string> LoopbackHttpServer::Request::Header(std::string_view name) const {
    auto want = Lower(name);
    for (auto& [k, v] : headers)
        if (Lower(k) == want) return v;
    return std::nullopt;
}

// Names and values are decoded after splitting, so an encoded '&' or '=' stays inside its value.
// For "a=1&b", asking for "b" gives an empty string and asking for "c" gives nullopt; the first
// match wins.
std::optional<std::string> LoopbackHttpServer::Request::Query(std::string_view name) const {
    std::string_view q = query;
    while (!q.empty()) {
        auto amp = q.find('&');
        auto part = q.substr(0, amp);
        auto eq = part.find('=');
        if (PercentDecode(part.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : PercentDecode(part.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        q.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

LoopbackHttpServer::LoopbackHttpServer() {
    _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listen < 0) throw std::runtime_error("loopback server: socket failed");
    int one = 1;
    ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below. This lets
    // several servers run side by side.
    addr.sin_port = 0;
    if (::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listen, 128) != 0)
        throw std::runtime_error("loopback server: bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    if (::pipe2(_wake, O_CLOEXEC) != 0) throw std::runtime_error("loopback server: pipe failed");
    // Started last, since the loop uses the listening socket and the wake pipe at once.
    _acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

std::string LoopbackHttpServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(pathAndQuery);
}

void LoopbackHttpServer::Handle(std::string path, Handler handler) {
    std::lock_guard lock(_mutex);
    // Registering a path again replaces its handler; requests that have already copied the old one
    // finish with it.
    _handlers[std::move(path)] = std::move(handler);
}

void LoopbackHttpServer::Serve(std::string path, Reply reply) {
    Handle(std::move(path), [reply](const Request&) { return reply; });
}

void LoopbackHttpServer::Redirect(std::string path, std::string location, int status) {
    Reply r;
    r.status = status;
    r.headers.emplace_back("Location", std::move(location));
    Serve(std::move(path), std::move(r));
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::size_t LoopbackHttpServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

bool LoopbackHttpServer::WaitForRequests(std::size_t n, double timeoutSeconds) const {
    std::unique_lock lock(_mutex);
    // Stopping also ends the wait, so the count is tested once more afterwards: a stop before n
    // requests answers false, just as a timeout does.
    return _cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                        [&] { return _requests.size() >= n || _stopping; }) &&
           _requests.size() >= n;
}

void LoopbackHttpServer::Stop() {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _stopping = true;
        // Only shuts the sockets down, which wakes threads blocked in recv or send. Closing is
        // left to each connection's own thread, which still uses the descriptor.
        for (int fd : _openFds) ::shutdown(fd, SHUT_RDWR);
    }
    _cv.notify_all();
    char c = 1;
    // Wakes the poll in AcceptLoop, which has no timeout. The byte is never read, so the pipe
    // stays readable even if the loop gets to poll later.
    [[maybe_unused]] auto w = ::write(_wake[1], &c, 1);
    if (_acceptThread.joinable()) _acceptThread.join();
    // No new connection threads after the accept loop ended.
    for (auto& t : _connections) t.join();
    _connections.clear();
    ::close(_listen);
    ::close(_wake[0]);
    ::close(_wake[1]);
}

// The socket is closed before returning, so the port is not reserved: it stays unused only until
// some other socket binds it.
int LoopbackHttpServer::UnusedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

void LoopbackHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{_listen, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(_mutex);
        // Stop sets the flag under this same lock, so a connection is either listed in time for
        // Stop to shut it down or closed here.
        if (_stopping) {
            ::close(fd);
            return;
        }
        _openFds.push_back(fd);
        _connections.emplace_back([this, fd] { ServeConnection(fd); });
    }
}

// True when the full time passed, false when Stop cut it short.
bool LoopbackHttpServer::Sleep(double seconds) {
    std::unique_lock lock(_mutex);
    return !_cv.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return _stopping; });
}

void LoopbackHttpServer::ServeConnection(int fd) {
    auto finish = [&] {
        std::lock_guard lock(_mutex);
        // Removal and close share one lock, so Stop cannot shut down a descriptor number that has
        // been closed and reused for something else.
        _openFds.erase(std::find(_openFds.begin(), _openFds.end(), fd));
        ::close(fd);
    };
    std::string buf;
    std::size_t end = ReadUntil(fd, buf, "\r\n\r\n");
    if (end == std::string::npos) return finish();

    Request req;
    std::string_view head(buf.data(), end);
    auto lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    auto sp1 = line.find(' ');
    auto sp2 = line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos) {
        SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return finish();
    }
    req.method = std::string(line.substr(0, sp1));
    req.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    auto q = req.target.find('?');
    req.path = req.target.substr(0, q);
    if (q != std::string::npos) req.query = req.target.substr(q + 1);
    // Here pos is the line break before each header. The head excludes its final blank line, so
    // the last header has no break after it; next is then npos, which takes the rest and ends the
    // loop.
    for (std::size_t pos = lineEnd; pos != std::string_view::npos && pos < head.size();) {
        std::size_t start = pos + 2;
        std::size_t next = head.find("\r\n", start);
        std::string_view h = head.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        auto colon = h.find(':');
        if (colon != std::string_view::npos) req.headers.emplace_back(Trim(h.substr(0, colon)), Trim(h.substr(colon + 1)));
        pos = next;
    }

    if (Lower(req.Header("Expect").value_or("")) == "100-continue")
        SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    // Body bytes may have arrived together with the head; these come first, and further reads
    // append to them.
    std::string rest = buf.substr(end + 4);
    if (Lower(req.Header("Transfer-Encoding").value_or("")) == "chunked") {
        for (;;) {
            auto nl = ReadUntil(fd, rest, "\r\n");
            if (nl == std::string::npos) return finish();
            std::size_t size = std::stoul(rest.substr(0, nl), nullptr, 16);
            // Waits for the size line, the data and both line breaks. For "5\r\nhello\r\n" nl is
            // 1, so 1 + 2 + 5 + 2 = 10 bytes are needed and then erased, leaving rest at the next
            // size line.
            if (!ReadAtLeast(fd, rest, nl + 2 + size + 2)) return finish();
            req.body += rest.substr(nl + 2, size);
            rest.erase(0, nl + 2 + size + 2);
            if (size == 0) break;
        }
    } else if (auto len = req.Header("Content-Length")) {
        std::size_t n = std::stoul(*len);
        if (!ReadAtLeast(fd, rest, n)) return finish();
        req.body = rest.substr(0, n);
    }

    Handler handler;
    {
        // The handler is copied out and run without the lock, so a slow one holds up no other
        // connection and it may call Requests or Handle itself. The request is recorded first, so
        // WaitForRequests can return before the reply is sent.
        std::lock_guard lock(_mutex);
        _requests.push_back(req);
        auto it = _handlers.find(req.path);
        if (it != _handlers.end()) handler = it->second;
    }
    _cv.notify_all();

    Reply reply;
    if (handler) {
        reply = handler(req);
    } else {
        reply.status = 404;
        reply.body = "not found";
    }
    if (reply.delaySeconds > 0 && !Sleep(reply.delaySeconds)) return finish();

    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
    out += "\r\n";
    // A HEAD reply keeps the Content-Length of the full body but leaves the body out.
    if (req.method != "HEAD") out += reply.body;
    SendAll(fd, out);
    ::shutdown(fd, SHUT_WR);
    finish();
}
