// The save store's line form, as an export pasted back or a download brings it: every line either
// imports or stops the import with a reason; nothing crashes, and what imported exports again.
#include "fuzz/FuzzSupport.h"
#include "state/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzEngine();
    const auto result = SaveData::FromStringArray(FuzzText(data, size), "\n");
    (void)result;
    (void)SaveData::ToString("\n");
    return 0;
}
