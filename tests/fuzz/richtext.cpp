// The rich-text subset of the labels, with every tag the game writes and any a translator might.
#include "fuzz/FuzzSupport.h"
#include "platform/render/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzEngine();
    const auto text = engine::text::ParseRichText(FuzzText(data, size), engine::text::RunStyle{}, true);
    (void)text;
    return 0;
}
