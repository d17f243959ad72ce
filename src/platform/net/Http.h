#pragma once
// HTTP requests on a worker thread, handed back to the main thread. HttpSend() starts a request at once;
// PollHttp(), called once a frame on the main thread, moves finished results into their operations, so
// IsDone() and Response() change only there and game code never sees another thread.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSeconds = 30;
};

struct HttpResponse {
    int status = 0;
    std::string body;
    std::string error;  // transport error text, empty if none
    bool Ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpOperation {
public:
    struct Shared;  // the part the worker thread sees
    explicit HttpOperation(std::shared_ptr<Shared> shared);
    ~HttpOperation();
    HttpOperation(const HttpOperation&) = delete;
    HttpOperation& operator=(const HttpOperation&) = delete;

    bool IsDone() const { return _done; }
    // The result once IsDone(); an empty response before.
    const HttpResponse& Response() const { return _response; }
    // Stops the transfer. The operation is done at once with the error "cancelled"; a result that was
    // already done stays as it was.
    void Cancel();

private:
    friend void PollHttp();
    std::shared_ptr<Shared> _shared;
    HttpResponse _response;
    bool _done = false;
};

// Starts the request at once on the network thread. Redirects are followed, TLS peers are verified, only
// http and https are spoken. A POST answered with a 301/302/303 redirect continues as a GET.
std::shared_ptr<HttpOperation> HttpSend(HttpRequest request);

// Main thread, once a frame: finished requests become done here, in the order they finished.
void PollHttp();

// Blocks until a finished result is waiting for PollHttp() or the time runs out; answers whether one is.
// For tools and tests without a frame loop.
bool WaitForHttp(double timeoutSeconds);

// Polls on the calling (main) thread until `op` is done or the time runs out; answers IsDone().
bool HttpWait(HttpOperation& op, double timeoutSeconds);

// Percent-encoding of a query component: everything but A-Z a-z 0-9 - _ . ~ as %XX of its UTF-8 bytes.
std::string UrlEncode(std::string_view text);

}  // namespace engine
