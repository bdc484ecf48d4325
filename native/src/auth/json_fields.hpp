#pragma once

#include "core/json.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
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

// The reader that matches a field's type, for read_record.
template <typename V>
Result<V> read_member(const RecordReader& reader, const char* name) {
    if constexpr (std::is_same_v<V, std::string>) {
        return reader.text(name);
    } else if constexpr (std::is_same_v<V, std::int64_t>) {
        return reader.integer(name);
    } else {
        return reader.optional_text(name);
    }
}

// One member of a record and the field of T it fills: text, integer, optional text, or a
// reader of its own for anything else.
template <typename T>
struct RecordMember {
    using Fill = std::function<Result<void>(const RecordReader&, T&)>;
    const char* name;
    std::variant<std::string T::*, std::int64_t T::*, std::optional<std::string> T::*, Fill> field;
};

// Fills a T from a record whose members the table lists in their fixed order (the array
// form's order). Members are read in that order and the first failure is the answer; the
// first `required` members are required in both forms.
template <typename T>
Result<T> read_record(const Json& value, const char* record, const std::vector<RecordMember<T>>& members,
                      std::size_t required) {
    std::vector<const char*> names;
    for (const auto& member : members) {
        names.push_back(member.name);
    }
    auto reader = RecordReader::open(value, record, std::move(names), required);
    if (!reader) {
        return make_error(reader.error());
    }
    T out{};
    for (const auto& member : members) {
        Result<void> filled = std::visit(
            [&](const auto& field) -> Result<void> {
                using Field = std::decay_t<decltype(field)>;
                if constexpr (std::is_same_v<Field, typename RecordMember<T>::Fill>) {
                    return field(*reader, out);
                } else {
                    auto read = read_member<std::decay_t<decltype(out.*field)>>(*reader, member.name);
                    if (!read) {
                        return make_error(read.error());
                    }
                    out.*field = std::move(*read);
                    return ok();
                }
            },
            member.field);
        if (!filled) {
            return make_error(filled.error());
        }
    }
    return out;
}

// The value as a signed 64-bit integer when it is a JSON integer in that range.
std::optional<std::int64_t> json_to_int64(const Json& value);

} // namespace norv
