#pragma once
// Documents are stored one row per top-level field, each holding that field's tagged JSON text. A merge
// then decodes only the stored fields it merges into (a map merged field by field) and writes only the
// fields it names, and a read joins the stored texts into the answer without decoding them. A save upload
// (its map replaced whole, a server time beside it) decodes nothing that is stored.
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/CloudValue.h"

namespace server {

struct FieldText {
    std::string name, text;
};

// The tagged JSON text of a value (as CloudToJson writes it), server times written as `now`.
std::string TaggedText(const engine::CloudValue& value, engine::CloudTime now);

// One field a merge writes: its text, or, when it merges into the stored map of the same name, its value
// with server times resolved (MergedText finishes it once the stored text is read).
struct PlannedField {
    std::string name;
    engine::CloudValue value;
    bool mergesIntoStored = false;
    std::string text;
};
std::vector<PlannedField> PlanMerge(const engine::CloudDocument& fields,
                                    const std::vector<std::string>& replaced, engine::CloudTime now);
// The text of a field that merges into what is stored (none: the field is new). Throws BackendError when
// the stored text cannot be read.
std::string MergedText(const PlannedField& field, const std::optional<std::string>& stored);

// The document as a JSON object of its fields' texts.
std::string DocumentText(const std::vector<FieldText>& fields);
// A whole document split into its fields' texts (new documents, and the former one-row layout).
std::vector<FieldText> SplitDocument(const engine::CloudDocument& doc);
// Decodes a document stored in one piece by the former layout. Throws BackendError.
engine::CloudDocument ParseWholeDocument(const std::string& text, const std::string& where);

}  // namespace server
