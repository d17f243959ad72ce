/*
 * Parses JSON text into a document and turns failures into a message. Read feeds the library's SAX
 * parser through Reader, which passes each event to the library's own document builder and
 * remembers why parsing stopped. JsonProblem and TextPosition then shape the library's wording and
 * byte count into the error text.
 */
#include "platform/JsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {

using nlohmann::json;

namespace {

// Builds the document as the library's own reader does, counting depth and keeping the first error
// with its place instead of throwing it.
template <class Doc>
class Reader {
public:
    Reader(Doc& out, std::size_t maxDepth) : _dom(out, /*allow_exceptions=*/false), _maxDepth(maxDepth) {}

    bool null() { return _dom.null(); }
    bool boolean(bool v) { return _dom.boolean(v); }
    bool number_integer(typename Doc::number_integer_t v) { return _dom.number_integer(v); }
    bool number_unsigned(typename Doc::number_unsigned_t v) { return _dom.number_unsigned(v); }
    bool number_float(typename Doc::number_float_t v, const typename Doc::string_t& s) { return _dom.number_float(v, s); }
    bool string(typename Doc::string_t& v) { return _dom.string(v); }
    bool binary(typename Doc::binary_t& v) { return _dom.binary(v); }
    bool key(typename Doc::string_t& v) { return _dom.key(v); }
    bool start_object(std::size_t n) { return Deeper() && _dom.start_object(n); }
    bool start_array(std::size_t n) { return Deeper() && _dom.start_array(n); }
    // Balances the count made in Deeper, so that siblings do not add up as depth.
    bool end_object() {
        --_depth;
        return _dom.end_object();
    }
    bool end_array() {
        --_depth;
        return _dom.end_array();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        // The error is kept here and not passed to the builder; returning false stops the parser.
        if (!_failed) {
            _failed = true;
            _position = position;
            _problem = JsonProblem(e);
        }
        return false;
    }

    bool failed() const { return _failed; }
    bool tooDeep() const { return _tooDeep; }
    std::size_t position() const { return _position; }
    const std::string& problem() const { return _problem; }

private:
    // Counts one level with or without a bound. With maxDepth 2, [[1]] passes and the third
    // bracket of [[[1]]] is refused before the builder sees it.
    bool Deeper() {
        if (_maxDepth && ++_depth > _maxDepth) {
            _tooDeep = true;
            return false;
        }
        if (!_maxDepth) ++_depth;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Doc> _dom;
    std::size_t _maxDepth;
    std::size_t _depth = 0;
    bool _failed = false;
    bool _tooDeep = false;
    std::size_t _position = 0;
    std::string _problem;
};

}  // namespace

std::string JsonProblem(const std::exception& e) {
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0)
        if (auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    // A syntax error carries its own "parse error at line 1, column 5: "; the caller gives the place.
    if (what.rfind("parse error", 0) == 0)
        if (auto cut = what.find(": "); cut != std::string::npos) what = what.substr(cut + 2);
    return what;
}

// Columns count bytes, so a character of several UTF-8 bytes moves the column by more than one. An
// offset beyond the end is taken as the end.
std::string TextPosition(std::string_view text, std::size_t byte) {
    if (byte > text.size()) byte = text.size();
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {
template <class Doc>
bool Read(std::string_view text, Doc& out, std::string& error, const JsonReadOptions& options,
          std::size_t* errorByte) {
    if (errorByte) *errorByte = std::string_view::npos;
    // Parsed into a local document, so the caller's one keeps its content on failure.
    Doc doc;
    Reader<Doc> reader(doc, options.maxDepth);
    bool ok = false;
    try {
        ok = Doc::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json,
                            /*strict=*/true, options.comments);
    } catch (const nlohmann::json::exception& e) {
        // An exception thrown here brings no position, so errorByte stays npos.
        error = JsonProblem(e);
        return false;
    }
    // Tested before the general failure: a refusal by depth also makes ok false, but records no
    // problem or position.
    if (reader.tooDeep()) {
        error = "nested deeper than " + std::to_string(options.maxDepth) + " levels";
        return false;
    }
    if (!ok || reader.failed()) {
        // The library counts the byte after the token it stopped on.
        const std::size_t at = std::min(reader.position() > 0 ? reader.position() - 1 : 0, text.size());
        if (errorByte) *errorByte = at;
        error = TextPosition(text, at) + ": " + (reader.problem().empty() ? "not valid JSON" : reader.problem());
        return false;
    }
    out = std::move(doc);
    return true;
}
}  // namespace

// Both overloads share Read, so the two document types get the same limits and messages.
bool ReadJson(std::string_view text, json& out, std::string& error, const JsonReadOptions& options,
              std::size_t* errorByte) {
    return Read(text, out, error, options, errorByte);
}

bool ReadJson(std::string_view text, nlohmann::ordered_json& out, std::string& error, const JsonReadOptions& options,
              std::size_t* errorByte) {
    return Read(text, out, error, options, errorByte);
}

}  // namespace engine
