#pragma once
// The cloud service of the game: connects at start (without holding up the first frame), signs the
// device in anonymously (the sign-in kept in the preferences survives restarts), uploads and downloads
// the save for a move to another device, and forwards analytics events in bounded batches. Each cloud
// operation is a resumable task that reports through its callback on the main thread; every failure
// (no server, no answer within a few seconds, a refusal) reports like a refusal, and the game plays on.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/NotificationList.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/cloud/CloudValue.h"

class CloudHelper : public engine::ComponentT<CloudHelper> {
  public:
    static void RegisterDefaultComponent();
    std::string_view TypeName() const override { return "CloudHelper"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    struct SaveResult {
        std::optional<std::string> code, savedTime;
    };

    // Settles "InstallVersion" and sets up the store: the configured server, or none (every operation
    // then fails at once, or a store set beforehand by a test or tool answers). True with a server.
    static bool Init();
    static engine::NotificationList<>& OnInitialized();
    static engine::Task AuthInit(std::function<void(std::optional<std::string> uid)> done);
    static engine::Task Save(std::function<void(SaveResult)> done);
    static engine::Task Load(std::string loadKey, std::function<void(bool)> done);
    static engine::Task SaveDeviceInfo(std::function<void(bool)> done = nullptr);
    static engine::Task RemoteSync(engine::CloudDocument saveData, std::function<void(bool)> done = nullptr,
                                   std::vector<std::string> replaced = {});
    // Queues one analytics event; sent in batches from the component's frames.
    static void SendEvent(std::string_view type, std::string_view paramName,
                          std::variant<std::string, int> value);

    static std::string collectionName();  // "Release", or "Debug" when the build is no release
    static std::string installVersion();
    static std::string saveKey();  // this device's transfer code, empty before the first upload
    static engine::CloudDocument DeviceInfo();
    // The saved time text of a server time, in the current language's culture, local time.
    static std::string SavedTimeText(engine::CloudTime time);

    // The server address for the next Init(); none = from the configuration.
    static void SetServer(std::optional<std::string> url);
    // The server Init() chose, empty when none.
    static std::string ServerUrl();
    static std::size_t QueuedEvents();
    static constexpr std::size_t kMaxQueuedEvents = 200, kBatch = 50;
    static constexpr double kFlushSeconds = 5;

  private:
    static void FlushEvents();
    double _sinceFlush = 0;
};
