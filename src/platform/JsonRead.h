#pragma once
// One way to read a JSON text for every reader of files and stored documents. The library fails in
// several ways (syntax, a number beyond a double such as 1e999, bad UTF-8); each comes back here as
// false and one message with the line and column, never as an exception.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct JsonReadOptions {
    bool comments = false;     // allow // and /* */ comments
    std::size_t maxDepth = 0;  // refuse objects and lists nested deeper than this; 0 = no bound
};

// On failure `error` is "line L, column C: problem" (no file name: the caller puts its own in front)
// and `errorByte`, when given, the offset the problem was found at (npos when it has no one place).
bool ReadJson(std::string_view text, nlohmann::json& out, std::string& error, const JsonReadOptions& options = {},
              std::size_t* errorByte = nullptr);
// The same into a document that keeps its members in file order (scene files).
bool ReadJson(std::string_view text, nlohmann::ordered_json& out, std::string& error,
              const JsonReadOptions& options = {}, std::size_t* errorByte = nullptr);

// "line L, column C" of a byte offset into `text` (both counted from 1).
std::string TextPosition(std::string_view text, std::size_t byte);

// The library's message without its "[json.exception.type_error.302] " tag.
std::string JsonProblem(const std::exception& e);

}  // namespace engine
