#pragma once
// The HTTP face of the service: sign-in, cloud documents with their access rules, the spreadsheet
// endpoint, analytics events and the operators' analytics page. Holds no state of its own beyond its
// settings: everything lives in the backend, so several instances can share one database.
#include <cstdint>
#include <string>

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

void InstallRoutes(httplib::Server& http, Backend& backend, const ServiceConfig& config);

}  // namespace server
