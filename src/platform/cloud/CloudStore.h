#pragma once
// The cloud document store the game talks to: anonymous sign-in, documents in collections, merge writes,
// adds with a generated id and the server's time. Every call answers at once with an operation that
// becomes done only in Poll() on the main thread (like PollHttp), never inside the call.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cloud/CloudValue.h"

namespace engine {

template <typename T>
class CloudOperation {
public:
    bool IsDone() const { return _done; }
    bool Ok() const { return _done && _error.empty(); }
    // Empty when it succeeded (or is not done yet).
    const std::string& Error() const { return _error; }
    // The result once Ok(); a default value otherwise.
    const T& Result() const { return _result; }

    // For backends, on the main thread.
    void Succeed(T value) {
        _result = std::move(value);
        _done = true;
    }
    void Fail(std::string error) {
        _error = error.empty() ? "failed" : std::move(error);
        _done = true;
    }

private:
    T _result{};
    std::string _error;
    bool _done = false;
};

template <typename T>
using CloudOp = std::shared_ptr<CloudOperation<T>>;

// One analytics event: a name and at most one parameter with its value (empty when none).
struct CloudEvent {
    std::string name, param, value;
};

class CloudStore {
public:
    virtual ~CloudStore() = default;

    // The signed-in user's id: the device's anonymous user, created on the first sign-in and the same on
    // every later run. Every other call fails with "not signed in" before this has succeeded.
    virtual CloudOp<std::string> SignInAnonymously() = 0;
    // The current user id, or empty.
    virtual std::string UserId() const = 0;

    // The document, or none when it does not exist.
    virtual CloudOp<std::optional<CloudDocument>> Get(const std::string& collection, const std::string& id) = 0;
    // Merges `fields` into the document (created when absent; see CloudMerge) and answers the result.
    // Top-level fields named in `replaced` take their new value whole instead of merging into the old.
    virtual CloudOp<CloudDocument> MergeSet(const std::string& collection, const std::string& id,
                                            CloudDocument fields, std::vector<std::string> replaced) = 0;
    CloudOp<CloudDocument> MergeSet(const std::string& collection, const std::string& id, CloudDocument fields) {
        return MergeSet(collection, id, std::move(fields), {});
    }
    // Adds a document under a new generated id (20 letters and digits, unguessable) and answers the id.
    virtual CloudOp<std::string> Add(const std::string& collection, CloudDocument fields) = 0;
    // The server's clock now.
    virtual CloudOp<CloudTime> ServerTime() = 0;
    // Records analytics events for the signed-in user (a backend without analytics drops them).
    virtual CloudOp<bool> LogEvents(std::vector<CloudEvent> events) = 0;

    // Main thread, once a frame: finished operations become done here.
    virtual void Poll() = 0;
};

// The process's store; until one is set, a store on which every operation fails ("cloud not available").
CloudStore& Cloud();
void SetCloud(std::unique_ptr<CloudStore> store);
// Polls the process's store; the engine calls it once a frame.
void PollCloud();

// Answers operations in Poll(): backends queue the completion of each call here.
class CloudCompletions {
public:
    void Queue(std::function<void()> complete) { _pending.push_back(std::move(complete)); }
    void Run() {
        auto now = std::exchange(_pending, {});
        for (auto& f : now) f();
    }

private:
    std::vector<std::function<void()>> _pending;
};

}  // namespace engine
