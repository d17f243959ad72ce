#pragma once
// The body of a merge write, {"fields": {...}, "replace": [...]}, read straight into a cloud document: one
// pass over the text without building a JSON tree first (a save upload is some hundreds of fields, and
// the tree cost more than the rest of the write). Reads what CloudDocumentFromJson reads, the same way.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/CloudValue.h"

namespace server {

struct MergeBody {
    engine::CloudDocument fields;
    std::vector<std::string> replace;
};

// Thrown with the reason the client is told ("malformed JSON", "fields: SaveData.x: wrong type", ...).
struct MergeBodyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

MergeBody ReadMergeBody(std::string_view text);

}  // namespace server
