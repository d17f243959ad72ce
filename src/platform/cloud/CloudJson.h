#pragma once
// The tagged JSON form of cloud values, shared by the embedded backend's file, the HTTP backend and the
// server, so that every kind reads back as itself: ["i",5], ["d",0.5], ["s","x"], ["b",true],
// ["t",micros], ["st"] (the server's time, written only), ["m",{...}], ["n"].
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

#include "platform/cloud/CloudValue.h"

namespace engine {

// Thrown by the decoders with a short reason ("field SaveData: unknown tag").
struct CloudJsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

nlohmann::json CloudToJson(const CloudValue& value);
CloudValue CloudFromJson(const nlohmann::json& json);
// A document: the tagged map form, or a plain JSON object whose members are tagged values.
nlohmann::json CloudDocumentToJson(const CloudDocument& doc);
CloudDocument CloudDocumentFromJson(const nlohmann::json& json);

}  // namespace engine
