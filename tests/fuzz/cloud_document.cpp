// The cloud documents the server takes in every write and the game reads back: tagged JSON values,
// decoded and merged into a document the way a merge write does.
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "platform/cloud/CloudJson.h"
#include "platform/cloud/CloudValue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::json::parse(FuzzText(data, size), nullptr, false);
    if (json.is_discarded()) return 0;
    try {
        engine::CloudDocument fields = engine::CloudDocumentFromJson(json);
        engine::CloudDocument doc;
        engine::CloudMerge(doc, fields, engine::CloudTime{});
        engine::CloudMerge(doc, fields, engine::CloudTime{});
        (void)engine::CloudDocumentToJson(doc);
    } catch (const std::exception&) {
        // A document the decoder refuses is refused with an exception by design.
    }
    return 0;
}
