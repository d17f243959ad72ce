// The engine's own component types, as scene files name them.
#include "platform/anim/Animation.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/UiComponents.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterComponent<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateUnscaled", &Animator::updateUnscaled);
    RegisterEnum<TimelinePlayer::Wrap>("TimelineWrap", {{"Hold", TimelinePlayer::Wrap::Hold},
                                                        {"None", TimelinePlayer::Wrap::None},
                                                        {"Loop", TimelinePlayer::Wrap::Loop}});
    RegisterComponent<TimelinePlayer>("TimelinePlayer")
        .Field("asset", &TimelinePlayer::asset)
        .Field("playOnAwake", &TimelinePlayer::playOnAwake)
        .Field("updateUnscaled", &TimelinePlayer::updateUnscaled)
        .Field("wrap", &TimelinePlayer::wrap);
    ui::RegisterUiComponents();
}

}  // namespace engine
