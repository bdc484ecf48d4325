#pragma once

#include "core/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Every JSON text from outside the program is parsed with this nesting limit: deeper input
// would overflow the stack of whatever copies, compares or writes the value later.
inline constexpr std::size_t MAX_JSON_DEPTH = 512;

// Parses without exceptions; the error names what went wrong in the text. Input nested
// deeper than MAX_JSON_DEPTH arrays and objects is refused as malformed.
Result<Json> parse_json(std::string_view text);
Result<OrderedJson> parse_ordered_json(std::string_view text);

// A JSON text from outside, made readable the way a browser reads it: each ill-formed UTF-8
// sequence becomes U+FFFD, and so does a "\u" escape of a surrogate that is not one half of
// a pair. The JSON parser refuses both, which would lose a whole answer for one character
// that the page shows as a replacement character. Anything else is left as it stands, and
// the escapes keep their length, so positions in the text do not move.
std::string with_unreadable_text_replaced(std::string_view text);

// Which objects must not name a member twice.
enum class UniqueKeys { Everywhere, TopLevel };

// Like parse_json, but refuses an object that names the same member twice: at any depth, or
// only in the outermost object (whatever an ignored member holds is then none of our business).
Result<Json> parse_json_unique_keys(std::string_view text, UniqueKeys scope = UniqueKeys::Everywhere);

// Compact serialisation that never throws: invalid UTF-8 is replaced, not rejected.
std::string to_json_text(const Json& value);
std::string to_json_text(const OrderedJson& value);

// The JSON type name as a reader would say it ("a string", "a number", ...).
std::string describe_json_type(const Json& value);

} // namespace norv
