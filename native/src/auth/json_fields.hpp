#pragma once

#include "core/json.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norv {

// Reads the members of a record that arrives either as a JSON object (members in any
// order, unknown members ignored) or as a JSON array holding the members in their fixed
// order. Required members must be present; optional ones may be left out at the end of
// an array.
class RecordReader {
public:
    // `names` lists the members in their fixed order; the first `required` of them are
    // required in both forms.
    static Result<RecordReader> open(const Json& value, const char* record, std::vector<const char*> names,
                                     std::size_t required);

    // The member, or nullptr when it is absent.
    const Json* find(const char* name) const;

    Result<std::string> text(const char* name) const;
    // Absent and null both read as nothing.
    Result<std::optional<std::string>> optional_text(const char* name) const;
    Result<std::int64_t> integer(const char* name) const;
    Result<bool> boolean(const char* name, bool fallback) const;

private:
    RecordReader(const Json& value, const char* record, std::vector<const char*> names, std::size_t required)
        : m_value(&value), m_record(record), m_names(std::move(names)), m_required(required) {}

    Result<const Json*> required_member(const char* name) const;
    std::string type_error(const char* name, const Json& found, const char* expected) const;

    const Json* m_value;
    const char* m_record;
    std::vector<const char*> m_names;
    std::size_t m_required;
};

// The value as a signed 64-bit integer when it is a JSON integer in that range.
std::optional<std::int64_t> json_to_int64(const Json& value);

} // namespace norv
