#pragma once
// The service: sign-in, cloud documents with their access rules, the spreadsheet endpoint, analytics
// events and the operators' analytics page. Dispatch answers one request in-process (routing, credentials,
// body limits, JSON checks, the backend's writes); the HTTP server only carries requests to it. Holds no
// state of its own beyond its settings: everything lives in the backend, so several instances can share
// one database.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace server {

class Backend;

struct ServiceConfig {
    std::string operatorToken;                         // empty: the operator's pages and writes are refused
    std::string analyticsSsid = "slumride-analytics";  // the sheet the game may append rows to
    std::size_t maxBodyBytes = 256 * 1024;
    std::size_t maxEventsPerBatch = 100;
    std::int64_t failureWindowSeconds = 600;
    std::int64_t failuresPerToken = 10;  // failed transfer-code look-ups per window
    std::int64_t failuresPerAddress = 50;
};

// The user collections: a document per user, named by the user id.
bool IsUserCollection(const std::string& collection);
constexpr const char* kCodeCollection = "SaveKeyList";

// A request as the HTTP server hands it over: the path and query already decoded.
struct ServiceRequest {
    std::string method, path;
    std::multimap<std::string, std::string> params;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body, remoteAddr;

    // The first header of that name (any case), or empty.
    std::string Header(std::string_view name) const;
    // The first query parameter of that name, or empty.
    std::string Param(const std::string& name) const;
};

struct ServiceResponse {
    int status = 200;
    std::string body, contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

class Service {
  public:
    Service(Backend& backend, ServiceConfig config);
    // Safe from many threads at once.
    ServiceResponse Dispatch(const ServiceRequest& request) const;
    const ServiceConfig& Config() const { return _cfg; }

  private:
    Backend& _db;
    ServiceConfig _cfg;
};

// Routes every request of the HTTP server to a service of its own.
void InstallRoutes(httplib::Server& http, Backend& backend, const ServiceConfig& config);

}  // namespace server
