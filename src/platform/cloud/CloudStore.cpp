// The process-wide cloud store slot and the store used while none is set.
#include "platform/cloud/CloudStore.h"

namespace engine {
namespace {

class UnavailableCloudStore final : public CloudStore {
public:
    CloudOp<std::string> SignInAnonymously() override { return Failed<std::string>(); }
    std::string UserId() const override { return {}; }
    CloudOp<std::optional<CloudDocument>> Get(const std::string&, const std::string&) override {
        return Failed<std::optional<CloudDocument>>();
    }
    CloudOp<CloudDocument> MergeSet(const std::string&, const std::string&, CloudDocument,
                                    std::vector<std::string>) override {
        return Failed<CloudDocument>();
    }
    CloudOp<std::string> Add(const std::string&, CloudDocument) override { return Failed<std::string>(); }
    CloudOp<CloudTime> ServerTime() override { return Failed<CloudTime>(); }
    CloudOp<bool> LogEvents(std::vector<CloudEvent>) override { return Failed<bool>(); }
    void Poll() override { _done.Run(); }

private:
    // Queues the failure instead of setting it now, so the caller sees it after a Poll, as the
    // CloudStore interface promises. The lambda's copy of op keeps the operation alive until then.
    template <typename T>
    CloudOp<T> Failed() {
        auto op = std::make_shared<CloudOperation<T>>();
        _done.Queue([op] { op->Fail("cloud not available"); });
        return op;
    }
    CloudCompletions _done;
};

std::unique_ptr<CloudStore>& Slot() {
    static std::unique_ptr<CloudStore> s;
    return s;
}

}  // namespace

CloudStore& Cloud() {
    auto& s = Slot();
    if (!s) s = std::make_unique<UnavailableCloudStore>();
    return *s;
}
// Destroys the previous store, so a reference from an earlier Cloud() must not be used after this.
// Passing null empties the slot, and the next Cloud() fills it with the unavailable store again.
void SetCloud(std::unique_ptr<CloudStore> store) { Slot() = std::move(store); }
void PollCloud() {
    // An empty slot stays empty here; the fallback store is made by Cloud(), when someone first
    // asks for it.
    if (auto& s = Slot()) s->Poll();
}

}  // namespace engine
