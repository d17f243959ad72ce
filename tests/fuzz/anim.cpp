// Animation controllers and the ending's timelines, as authored JSON.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/anim/Animation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzEngine();
    std::string error;
    (void)engine::ParseAnimController(FuzzText(data, size), "fuzz.json", &error);
    (void)engine::ParseTimeline(FuzzText(data, size), "fuzz.json", &error);
    return 0;
}
