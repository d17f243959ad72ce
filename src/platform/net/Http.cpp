// One network thread drives every transfer through a curl multi handle. The main thread hands requests
// over under a lock and takes finished ones back in PollHttp(); the worker never touches an operation,
// only its shared part.
#include "platform/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine {

// Held jointly by the operation and the worker's queues, so either side may let go first. The
// finished queue's mutex is what makes `result` visible to the main thread.
struct HttpOperation::Shared {
    HttpRequest request;          // read by the worker, never changed after HttpSend
    std::atomic<bool> cancelled{false};
    HttpResponse result;          // written by the worker before it queues the operation as finished
    HttpOperation* owner = nullptr;  // main thread only
};

namespace {

constexpr std::size_t kMaxBody = 64u << 20;
// True while the client object exists. It lets polling skip the client before the first request,
// and lets operations destroyed late in program exit leave a destroyed client alone.
std::atomic<bool> gClientAlive{false};

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }
// An HTTP token (method or header name): visible ASCII without separators.
bool IsToken(const std::string& s) {
    // The unsigned char matters: bytes above 127 would be negative in a signed char. An empty
    // string is not a token.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return c > 32 && c < 127 && std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) == std::string_view::npos;
    });
}

// Lives behind a unique_ptr because curl keeps the address of the object and of its `error`
// buffer; it must not move while the handle exists.
struct Transfer {
    std::shared_ptr<HttpOperation::Shared> shared;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first, since curl does not copy the header list and may refer to it
        // until cleanup.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * n;
    // A body of exactly 64 MiB (67108864 bytes) still passes; one byte more stops the transfer.
    // `tooLarge` lets Complete() name the reason, which curl reports only as a write error.
    if (t->body.size() + bytes > kMaxBody) {
        t->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    t->body.append(data, bytes);
    return bytes;
}

class HttpClient {
public:
    HttpClient() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        _multi = curl_multi_init();
        gClientAlive = true;
        // The thread starts last, when the multi handle it uses is ready.
        _worker = std::thread([this] { Run(); });
    }
    ~HttpClient() {
        // The wake-up ends the worker's wait, so the join need not sit out the poll interval. Only
        // after the join may this thread touch `_active`. Handles leave the multi handle before
        // they are cleaned up, and the multi handle goes last.
        gClientAlive = false;
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        Wake();
        _worker.join();
        for (auto& [easy, t] : _active) curl_multi_remove_handle(_multi, easy);
        _active.clear();
        curl_multi_cleanup(_multi);
    }

    void Submit(std::shared_ptr<HttpOperation::Shared> shared) {
        {
            std::lock_guard lock(_mutex);
            _incoming.push_back(std::move(shared));
        }
        Wake();
    }
    // This curl call may be made from any thread. A wake-up sent while the worker is not waiting
    // makes its next poll return at once, so a request queued just before the wait is not delayed.
    void Wake() { curl_multi_wakeup(_multi); }

    std::deque<std::shared_ptr<HttpOperation::Shared>> TakeFinished() {
        std::lock_guard lock(_mutex);
        return std::exchange(_finished, {});
    }
    bool WaitFinished(double seconds) {
        std::unique_lock lock(_mutex);
        auto wait = std::chrono::duration<double>(std::max(0.0, seconds));
        return _finishedCv.wait_for(lock, wait, [this] { return !_finished.empty(); });
    }

private:
    // Requests are swapped out under the lock and started outside it, so curl's work never holds
    // up the main thread. Cancelled ones are dropped before the transfers advance, so a request
    // cancelled while still queued sends nothing.
    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<HttpOperation::Shared>> incoming;
            {
                std::lock_guard lock(_mutex);
                if (_stop) return;
                incoming.swap(_incoming);
            }
            for (auto& s : incoming) Start(std::move(s));
            DropCancelled();
            int running = 0;
            curl_multi_perform(_multi, &running);
            int queued = 0;
            // Complete() removes the handle, which invalidates `msg`; both values are therefore
            // read out as arguments first.
            while (CURLMsg* msg = curl_multi_info_read(_multi, &queued))
                if (msg->msg == CURLMSG_DONE) Complete(msg->easy_handle, msg->data.result);
            // Returns on socket activity, when a curl timer is due or on Wake(), at the latest
            // after 1000 ms.
            curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
        }
    }

    void Start(std::shared_ptr<HttpOperation::Shared> shared) {
        auto t = std::make_unique<Transfer>();
        // Moved in before the checks, because Fail() reports through the transfer's shared part.
        // `r` stays valid for as long as the transfer holds that part.
        t->shared = std::move(shared);
        const HttpRequest& r = t->shared->request;
        if (!IsToken(r.method)) return Fail(*t, "invalid method \"" + r.method + "\"");
        for (auto& [name, value] : r.headers)
            if (!IsToken(name) || HasLineBreak(value)) return Fail(*t, "invalid header \"" + name + "\"");

        t->easy = curl_easy_init();
        if (!t->easy) return Fail(*t, "cannot create a transfer");
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for timeouts, which do not mix with several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "slumride");
        // The limit covers the whole transfer, rounded to the nearest millisecond: 0.0126 s gives
        // 12.6 + 0.5, cut to 13 ms. Zero or a negative value sets no limit.
        if (r.timeoutSeconds > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000.0 + 0.5));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

        // No "Expect: 100-continue" round trip: servers that ignore it cost a second per POST.
        t->headers = curl_slist_append(t->headers, "Expect:");
        for (auto& [name, value] : r.headers)
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

        // POST stays a plain POST (not a custom method) so that a 302 continues as a GET, as script
        // endpoints that answer with a redirect expect.
        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (r.method == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            if (r.method == "POST" || !r.body.empty()) {
                // With an explicit size the body may contain zero bytes. curl does not copy the
                // data; it reads from the request, which the transfer keeps alive. A POST with an
                // empty body comes through here too and sends length 0.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            }
        }
        if (curl_multi_add_handle(_multi, e) != CURLM_OK) return Fail(*t, "cannot start the transfer");
        _active.emplace(e, std::move(t));
    }

    void DropCancelled() {
        for (auto it = _active.begin(); it != _active.end();) {
            if (it->second->shared->cancelled) {
                curl_multi_remove_handle(_multi, it->first);
                it = _active.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The status and whatever body arrived are kept even when the transfer failed, so a caller has
    // to look at `error` as well. curl's detailed message is preferred; its general text for the
    // code is used when the buffer is empty.
    void Complete(CURL* easy, CURLcode code) {
        auto it = _active.find(easy);
        if (it == _active.end()) return;
        Transfer& t = *it->second;
        HttpResponse& out = t.shared->result;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        out.status = static_cast<int>(status);
        out.body = std::move(t.body);
        if (code != CURLE_OK) {
            if (t.tooLarge)
                out.error = "response larger than " + std::to_string(kMaxBody >> 20) + " MiB";
            else
                out.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
        }
        curl_multi_remove_handle(_multi, easy);
        // Taken out before the erase, which destroys the transfer that `t` refers to.
        auto shared = std::move(t.shared);
        _active.erase(it);
        Finish(std::move(shared));
    }

    // For requests that never got into `_active`. They still go through the finished queue, so a
    // bad method or header shows up in PollHttp() like a network error, with status 0.
    void Fail(Transfer& t, std::string error) {
        t.shared->result.error = std::move(error);
        Finish(std::move(t.shared));
    }

    void Finish(std::shared_ptr<HttpOperation::Shared> shared) {
        // A cancel that comes just after this test does no harm: PollHttp() skips results whose
        // operation is done or gone.
        if (shared->cancelled) return;
        {
            std::lock_guard lock(_mutex);
            _finished.push_back(std::move(shared));
        }
        _finishedCv.notify_all();
    }

    CURLM* _multi = nullptr;
    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _finishedCv;
    bool _stop = false;
    std::vector<std::shared_ptr<HttpOperation::Shared>> _incoming;
    std::deque<std::shared_ptr<HttpOperation::Shared>> _finished;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> _active;  // worker only
};

HttpClient& Client() {
    static HttpClient client;
    return client;
}

}  // namespace

HttpOperation::HttpOperation(std::shared_ptr<Shared> shared) : _shared(std::move(shared)) {}

// Clearing `owner` makes PollHttp() skip a result that is already queued. An unfinished transfer
// is also cancelled, and the worker woken to drop it.
HttpOperation::~HttpOperation() {
    _shared->owner = nullptr;
    if (!_done && gClientAlive) {
        _shared->cancelled = true;  // nobody is left to read the result
        Client().Wake();
    }
}

void HttpOperation::Cancel() {
    if (_done) return;
    _shared->cancelled = true;
    _done = true;
    _response = HttpResponse{};
    _response.error = "cancelled";
    if (gClientAlive) Client().Wake();
}

std::shared_ptr<HttpOperation> HttpSend(HttpRequest request) {
    auto shared = std::make_shared<HttpOperation::Shared>();
    shared->request = std::move(request);
    auto op = std::make_shared<HttpOperation>(shared);
    // Set before Submit(), which moves `shared` away.
    shared->owner = op.get();
    Client().Submit(std::move(shared));
    return op;
}

void PollHttp() {
    // Without a client there can be no results, and calling Client() would start the network
    // thread for nothing.
    if (!gClientAlive) return;
    for (auto& shared : Client().TakeFinished()) {
        HttpOperation* op = shared->owner;
        if (!op || op->_done) continue;
        op->_response = std::move(shared->result);
        op->_done = true;
    }
}

bool WaitForHttp(double timeoutSeconds) { return gClientAlive && Client().WaitFinished(timeoutSeconds); }

bool HttpWait(HttpOperation& op, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // Polling comes before the time check, so even a timeout of 0 picks up a result that is
        // already waiting. The wait below may end for some other operation's result; the loop then
        // goes on with the time that is left.
        PollHttp();
        if (op.IsDone()) return true;
        auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        WaitForHttp(left);
    }
}

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half of the byte comes first, then the low half. The byte 0xC3 gives 12 and
            // 3, so "%C3"; a space becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace engine
