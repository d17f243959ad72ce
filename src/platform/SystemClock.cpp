#include <ctime>

#include "platform/Clock.h"

namespace engine {
namespace {

class SystemClock final : public WallClock {
public:
    std::int64_t UtcNowMicros() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    int LocalOffsetSeconds(std::int64_t utcMicros) const override {
        std::time_t t = static_cast<std::time_t>(utcMicros / 1'000'000);
        std::tm local{};
        localtime_r(&t, &local);
        return static_cast<int>(local.tm_gmtoff);
    }
};

}  // namespace

std::unique_ptr<WallClock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace engine
