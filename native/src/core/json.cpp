#include "core/json.hpp"

#include <set>
#include <vector>

namespace norv {

Result<Json> parse_json(std::string_view text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return make_error("invalid JSON");
    }
    return value;
}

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
    bool start_object(std::size_t) override {
        m_keys.emplace_back();
        return true;
    }
    bool key(string_t& key) override {
        const bool watched = m_scope == UniqueKeys::Everywhere || (m_keys.size() == 1 && m_arrays == 0);
        if (watched && !m_keys.back().insert(key).second) {
            m_duplicate = key;
            return false;
        }
        return true;
    }
    bool end_object() override {
        m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        ++m_arrays;
        return true;
    }
    bool end_array() override {
        --m_arrays;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        m_syntax_error = true;
        return false;
    }

    std::optional<std::string> m_duplicate;
    bool m_syntax_error = false;

private:
    UniqueKeys m_scope;
    std::vector<std::set<std::string>> m_keys;
    int m_arrays = 0;
};

} // namespace

Result<Json> parse_json_unique_keys(std::string_view text, UniqueKeys scope) {
    DuplicateKeyDetector detector(scope);
    Json::sax_parse(text, &detector, nlohmann::detail::input_format_t::json, false);
    if (detector.m_duplicate) {
        return make_error("duplicate member \"" + *detector.m_duplicate + "\"");
    }
    if (detector.m_syntax_error) {
        return make_error("invalid JSON");
    }
    return parse_json(text);
}

std::string to_json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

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
    default:
        return "a value";
    }
}

} // namespace norv
