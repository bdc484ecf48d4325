/*
 * Wraps nlohmann::json parsing and dumping for text from outside. parse_json and
 * parse_ordered_json drive the library's DOM builder through a depth-counting SAX adapter.
 * parse_json_unique_keys first runs a SAX pass that only watches keys, then parses again with
 * parse_json, so both the depth limit and the duplicate check apply. with_unreadable_text_replaced
 * repairs text before it is parsed.
 */
#include "core/json.hpp"

#include "core/text.hpp"
#include "core/url_encoding.hpp"

#include <set>
#include <vector>

namespace norv {

namespace {

// Built from the constant, so the message always names the limit that is actually enforced.
const std::string TOO_DEEP_TEXT =
    "invalid JSON: nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";

// The library's DOM builder behind a depth count: the parse stops at the first array or
// object that goes past the limit, before anything deeper is built.
template <typename BasicJson>
class DepthLimitedBuilder {
public:
    using number_integer_t = typename BasicJson::number_integer_t;
    using number_unsigned_t = typename BasicJson::number_unsigned_t;
    using number_float_t = typename BasicJson::number_float_t;
    using string_t = typename BasicJson::string_t;
    using binary_t = typename BasicJson::binary_t;

    // The false turns off the builder's own exceptions, so an error comes back only as a false
    // result from sax_parse.
    explicit DepthLimitedBuilder(BasicJson& result) : m_dom(result, false) {}

    bool null() { return m_dom.null(); }
    bool boolean(bool value) { return m_dom.boolean(value); }
    bool number_integer(number_integer_t value) { return m_dom.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return m_dom.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) { return m_dom.number_float(value, text); }
    bool string(string_t& value) { return m_dom.string(value); }
    bool binary(binary_t& value) { return m_dom.binary(value); }
    bool key(string_t& value) { return m_dom.key(value); }
    // enter() runs first, and returning false here makes sax_parse stop and return false without
    // the DOM builder opening the container.
    bool start_object(std::size_t size) { return enter() && m_dom.start_object(size); }
    bool end_object() {
        --m_depth;
        return m_dom.end_object();
    }
    bool start_array(std::size_t size) { return enter() && m_dom.start_array(size); }
    bool end_array() {
        --m_depth;
        return m_dom.end_array();
    }
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
        return m_dom.parse_error(position, token, error);
    }

    bool too_deep() const { return m_too_deep; }

private:
    // The depth counts open containers. "[[1]]" reaches 2, and 513 opening brackets in a row set
    // the flag at the last one.
    bool enter() {
        if (++m_depth > MAX_JSON_DEPTH) {
            m_too_deep = true;
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<BasicJson> m_dom;
    std::size_t m_depth = 0;
    bool m_too_deep = false;
};

template <typename BasicJson>
Result<BasicJson> parse_limited(std::string_view text) {
    BasicJson value;
    DepthLimitedBuilder<BasicJson> builder(value);
    // The strict flag makes trailing content after the value an error, so "1 2" is refused.
    const bool parsed = BasicJson::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
    // An over-deep text also makes sax_parse return false, so depth is checked first to give the
    // more specific message.
    if (builder.too_deep()) {
        return make_error(TOO_DEEP_TEXT);
    }
    if (!parsed) {
        return make_error("invalid JSON");
    }
    return value;
}

} // namespace

Result<Json> parse_json(std::string_view text) { return parse_limited<Json>(text); }

Result<OrderedJson> parse_ordered_json(std::string_view text) { return parse_limited<OrderedJson>(text); }

namespace {

// A SAX handler that only watches object keys, so duplicates are caught before the
// DOM parser silently keeps the last one.
class DuplicateKeyDetector : public nlohmann::json_sax<Json> {
public:
    explicit DuplicateKeyDetector(UniqueKeys scope) : m_scope(scope) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Each object pushes its own key set, so equal keys in sibling or nested objects do not clash;
    // end_object pops it again.
    bool start_object(std::size_t) override {
        if (!enter()) {
            return false;
        }
        m_keys.emplace_back();
        return true;
    }
    bool key(string_t& key) override {
        // With TopLevel, only keys of the outermost object are checked: exactly one set is on the
        // stack and no array encloses it. {"a":{"b":1,"b":2}} and [{"a":1,"a":1}] pass, while
        // {"a":1,"a":2} fails.
        const bool watched = m_scope == UniqueKeys::Everywhere || (m_keys.size() == 1 && m_arrays == 0);
        // insert(...).second is false when the key is already in the set. Returning false ends the
        // scan with the name recorded.
        if (watched && !m_keys.back().insert(key).second) {
            m_duplicate = key;
            return false;
        }
        return true;
    }
    bool end_object() override {
        --m_depth;
        m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (!enter()) {
            return false;
        }
        ++m_arrays;
        return true;
    }
    bool end_array() override {
        --m_depth;
        --m_arrays;
        return true;
    }
    // Returning false ends the scan; the caller reads the flags to learn why it stopped.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        m_syntax_error = true;
        return false;
    }

    std::optional<std::string> m_duplicate;
    bool m_syntax_error = false;
    bool m_too_deep = false;

private:
    bool enter() {
        if (++m_depth > MAX_JSON_DEPTH) {
            m_too_deep = true;
            return false;
        }
        return true;
    }

    std::size_t m_depth = 0;
    UniqueKeys m_scope;
    std::vector<std::set<std::string>> m_keys;
    int m_arrays = 0;
};

} // namespace

Result<Json> parse_json_unique_keys(std::string_view text, UniqueKeys scope) {
    DuplicateKeyDetector detector(scope);
    // The result is ignored because the flags carry the reasons. Strict is off, so trailing
    // content is left to the second parse through parse_json, which also builds the value; a text
    // without duplicates is parsed twice.
    Json::sax_parse(text, &detector, nlohmann::detail::input_format_t::json, false);
    if (detector.m_too_deep) {
        return make_error(TOO_DEEP_TEXT);
    }
    if (detector.m_duplicate) {
        return make_error("duplicate member \"" + *detector.m_duplicate + "\"");
    }
    if (detector.m_syntax_error) {
        return make_error("invalid JSON");
    }
    return parse_json(text);
}

namespace {

// The code unit of the "\uXXXX" escape that starts at `at`, or -1 when none starts there.
int escaped_unit(std::string_view text, std::size_t at) {
    // An escape needs six bytes: backslash, 'u' and four hex digits. A shorter or non-hex run
    // gives -1.
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return -1;
    }
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_digit_value(text[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string with_unreadable_text_replaced(std::string_view text) {
    // Ill-formed UTF-8 is replaced first, so the escape scan below only meets well-formed text.
    std::string out = utf8_decode_lossy(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\\') {
            continue;
        }
        const int unit = escaped_unit(out, i);
        if (unit < 0) {
            // Any other escape, "\\" among them: the escaped character is not a backslash
            // that starts an escape of its own.
            ++i;
            continue;
        }
        if (is_high_surrogate(unit) && is_low_surrogate(escaped_unit(out, i + 6))) {
            i += 11;
            continue;
        }
        if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            out.replace(i + 2, 4, "FFFD");
        }
        // Together with the loop's ++i, this skips the whole six-byte escape.
        i += 5;
    }
    return out;
}

std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string to_json_text(const OrderedJson& value) {
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string describe_json_type(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "a number";
    // Covers the remaining kinds, such as binary and discarded values.
    default:
        return "a value";
    }
}

} // namespace norv
