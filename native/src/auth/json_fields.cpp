/*
 * Reads records that arrive as a JSON object or as a JSON array. open accepts either form. find
 * maps a member name to its value in both forms, and the typed readers build on find, returning
 * the value or an error text that names the field, the record and the JSON type found.
 * json_to_int64 is shared with the integer reader, so unsigned values above the signed maximum are
 * refused rather than wrapped.
 */
#include "auth/json_fields.hpp"

#include <limits>

namespace norv {

// A floating value is not an integer here and yields nothing.
std::optional<std::int64_t> json_to_int64(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        auto raw = value.get<std::uint64_t>();
        // For example, 2^63-1 converts, while 2^63 exceeds the signed maximum and yields nothing.
        if (raw <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(raw);
        }
    }
    return std::nullopt;
}

Result<RecordReader> RecordReader::open(const Json& value, const char* record, std::vector<const char*> names,
                                        std::size_t required) {
    if (value.is_object()) {
        return RecordReader(value, record, std::move(names), required);
    }
    if (value.is_array()) {
        // With 7 names and 3 required, array lengths 3 to 7 pass. The object form is not counted
        // here; a missing required member fails later in required_member.
        if (value.size() < required || value.size() > names.size()) {
            return make_error("invalid length " + std::to_string(value.size()) + ", expected " + record +
                              " with " + std::to_string(names.size()) + " elements");
        }
        return RecordReader(value, record, std::move(names), required);
    }
    return make_error("invalid type: " + describe_json_type(value) + ", expected " + record);
}

const Json* RecordReader::find(const char* name) const {
    if (m_value->is_object()) {
        auto found = m_value->find(name);
        return found == m_value->end() ? nullptr : &*found;
    }
    // In the array form, a name's position in m_names is its index. A listed name past the array's
    // end reads as absent, and so does a name that is not listed.
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (std::string_view(m_names[i]) == name) {
            return i < m_value->size() ? &(*m_value)[i] : nullptr;
        }
    }
    return nullptr;
}

Result<const Json*> RecordReader::required_member(const char* name) const {
    const Json* member = find(name);
    if (!member) {
        return make_error(std::string("missing field `") + name + "` in " + m_record);
    }
    return member;
}

std::string RecordReader::type_error(const char* name, const Json& found, const char* expected) const {
    return std::string("invalid type for `") + name + "` in " + m_record + ": " + describe_json_type(found) +
           ", expected " + expected;
}

Result<std::string> RecordReader::text(const char* name) const {
    auto member = required_member(name);
    if (!member) {
        return make_error(member.error());
    }
    if (!(*member)->is_string()) {
        return make_error(type_error(name, **member, "a string"));
    }
    return (*member)->get<std::string>();
}

Result<std::optional<std::string>> RecordReader::optional_text(const char* name) const {
    const Json* member = find(name);
    // Absent and null both give an empty optional; any other non-string value is a type error.
    if (!member || member->is_null()) {
        return std::optional<std::string>();
    }
    if (!member->is_string()) {
        return make_error(type_error(name, *member, "a string or null"));
    }
    return std::optional<std::string>(member->get<std::string>());
}

Result<std::int64_t> RecordReader::integer(const char* name) const {
    auto member = required_member(name);
    if (!member) {
        return make_error(member.error());
    }
    auto number = json_to_int64(**member);
    if (!number) {
        return make_error(type_error(name, **member, "a signed 64-bit integer"));
    }
    return *number;
}

Result<bool> RecordReader::boolean(const char* name, bool fallback) const {
    const Json* member = find(name);
    // Only absence takes the fallback; a null member is not a boolean and gives an error.
    if (!member) {
        return fallback;
    }
    if (!member->is_boolean()) {
        return make_error(type_error(name, *member, "a boolean"));
    }
    return member->get<bool>();
}

} // namespace norv
