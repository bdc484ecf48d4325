#include "health/bridge_body.hpp"

#include "core/text.hpp"
#include "health/norv_records.hpp"

#include <limits>
#include <optional>
#include <string>

namespace norv {

namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Walks the structure of a JSON text that may end anywhere. It only finds where values
// begin and end, without a limit on their nesting; what they hold is read by the JSON parser.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    std::size_t pos() const { return m_pos; }
    std::string_view since(std::size_t start) const { return m_text.substr(start, m_pos - start); }
    std::string_view rest() const { return m_text.substr(m_pos); }

    // The next character after blanks, or '\0' at the end of the text.
    char peek() {
        while (m_pos < m_text.size() && is_space(m_text[m_pos])) {
            ++m_pos;
        }
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

    bool at_end() { return peek() == '\0' && m_pos >= m_text.size(); }

    bool take(char c) {
        if (peek() != c) {
            return false;
        }
        ++m_pos;
        return true;
    }

    // Moves past the string that starts here; false when the text ends inside it.
    bool skip_string() {
        for (++m_pos; m_pos < m_text.size();) {
            const char c = m_text[m_pos++];
            if (c == '\\') {
                ++m_pos;
            } else if (c == '"') {
                return true;
            }
        }
        m_pos = m_text.size();
        return false;
    }

    // Moves past one value, up to the ',', ']' or '}' that follows it; false when the text
    // ends before the value is known to be complete.
    bool skip_value() {
        peek();
        std::size_t depth = 0;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '"') {
                if (!skip_string()) {
                    return false;
                }
                if (depth == 0) {
                    return true;
                }
            } else if (c == '{' || c == '[') {
                ++depth;
                ++m_pos;
            } else if (c == '}' || c == ']') {
                if (depth == 0) {
                    return true;
                }
                ++m_pos;
                if (--depth == 0) {
                    return true;
                }
            } else if (c == ',' && depth == 0) {
                return true;
            } else {
                ++m_pos;
            }
        }
        return false;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// A JSON number by its grammar: the parser refuses such a text only when its value is past
// a double's range.
bool is_number_text(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        return i > start;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    if (i < text.size() && text[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == text.size();
}

// One member's value; none when it cannot be read.
std::optional<Json> read_member_value(std::string_view text) {
    text = trim_blanks(text);
    if (auto value = parse_json(text)) {
        return std::move(value).value();
    }
    if (is_number_text(text)) {
        return Json(text.front() == '-' ? -std::numeric_limits<double>::infinity()
                                        : std::numeric_limits<double>::infinity());
    }
    return std::nullopt;
}

// The string a member's text begins with, as far as it goes; an escape the cut goes
// through is dropped.
std::optional<std::string> read_open_string(std::string_view text) {
    const std::string_view content = text.substr(1);
    std::size_t whole = 0;
    for (std::size_t i = 0; i < content.size();) {
        const std::size_t length = content[i] != '\\'                                ? 1
                                   : i + 1 < content.size() && content[i + 1] == 'u' ? 6
                                                                                     : 2;
        if (i + length > content.size()) {
            break;
        }
        whole = i += length;
    }
    auto value = parse_json("\"" + std::string(content.substr(0, whole)) + "\"");
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

// A record the JSON parser refuses as a whole, read member by member. With `cut`, the text
// ends inside the record: the members before the cut are kept, and a string member the cut
// goes through as far as it was read, ended with "…". `cut_member` names that member.
Result<Json> read_object_by_members(std::string_view text, bool cut, std::string* cut_member = nullptr) {
    Scanner scanner(text);
    if (!scanner.take('{')) {
        return make_error("the record is not an object");
    }
    Json object = Json::object();
    if (scanner.take('}')) {
        return object;
    }
    const auto cut_here = [&] { return cut && scanner.at_end(); };
    while (true) {
        if (scanner.peek() != '"') {
            return cut_here() ? Result<Json>(std::move(object)) : make_error("invalid JSON");
        }
        const std::size_t key_start = scanner.pos();
        if (!scanner.skip_string()) {
            return cut ? Result<Json>(std::move(object)) : make_error("invalid JSON");
        }
        auto key = parse_json(scanner.since(key_start));
        if (!key || !key->is_string()) {
            return make_error("invalid JSON");
        }
        const std::string name = key->get<std::string>();
        if (!scanner.take(':')) {
            return cut_here() ? Result<Json>(std::move(object)) : make_error("invalid JSON");
        }
        scanner.peek();
        const std::size_t value_start = scanner.pos();
        if (!scanner.skip_value()) {
            if (!cut) {
                return make_error("invalid JSON");
            }
            const std::string_view open = text.substr(value_start);
            if (!open.empty() && open.front() == '"') {
                if (auto read = read_open_string(open)) {
                    object[name] = *read + std::string(ELLIPSIS);
                    if (cut_member) {
                        *cut_member = name;
                    }
                }
            }
            return object;
        }
        if (auto value = read_member_value(scanner.since(value_start))) {
            object[name] = std::move(*value);
        } else {
            object.erase(name);
        }
        if (scanner.take(',')) {
            continue;
        }
        if (scanner.take('}')) {
            return object;
        }
        return cut_here() ? Result<Json>(std::move(object)) : make_error("invalid JSON");
    }
}

Result<Json> read_record(std::string_view text) {
    if (auto value = parse_json(text)) {
        return value;
    }
    return read_object_by_members(text, false);
}

// Drops the end of a cut body that cannot be read whole: a UTF-8 sequence the cut goes
// through, and the escape of a first surrogate half whose second half may be what was cut off
// (read as it stands, it would be a lone surrogate and show as U+FFFD).
std::string_view without_cut_character(std::string_view body) {
    for (std::size_t back = 1; back <= 4 && back <= body.size(); ++back) {
        const auto byte = static_cast<unsigned char>(body[body.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) {
            body.remove_suffix(back);
        }
        break;
    }
    const std::size_t from = body.size() > 11 ? body.size() - 11 : 0;
    for (std::size_t at = from; at + 6 <= body.size(); ++at) {
        if (body[at] == '\\' && body[at + 1] == 'u' && (body[at + 2] == 'd' || body[at + 2] == 'D') &&
            hex_digit_value(body[at + 3]) >= 8 && hex_digit_value(body[at + 3]) <= 0xB &&
            hex_digit_value(body[at + 4]) >= 0 && hex_digit_value(body[at + 5]) >= 0) {
            return body.substr(0, at);
        }
    }
    return body;
}

// Where the record lies in an answer: the whole text, or the "data" of an envelope. A cut
// answer may end inside the record, and the envelope's members after it are then unknown.
Result<std::string_view> record_text(std::string_view text, bool cut) {
    Scanner scanner(text);
    if (scanner.peek() != '{') {
        return trim_blanks(text);
    }
    scanner.take('{');
    bool has_success = false;
    bool success = false;
    std::optional<std::string_view> data;
    bool complete = true;
    while (scanner.peek() == '"') {
        const std::size_t key_start = scanner.pos();
        if (!scanner.skip_string()) {
            complete = false;
            break;
        }
        const std::string_view key = scanner.since(key_start);
        if (!scanner.take(':')) {
            complete = false;
            break;
        }
        scanner.peek();
        const std::size_t value_start = scanner.pos();
        const bool whole = scanner.skip_value();
        if (key == "\"data\"") {
            data = whole ? trim_blanks(scanner.since(value_start)) : text.substr(value_start);
        } else if (key == "\"success\"" && whole) {
            has_success = true;
            success = trim_blanks(scanner.since(value_start)) == "true";
        }
        if (!whole || !scanner.take(',')) {
            complete = whole;
            break;
        }
    }
    if (complete && !(scanner.take('}') && scanner.at_end())) {
        complete = false;
    }
    if (!complete && !cut) {
        return make_error("invalid JSON");
    }
    if (!has_success) {
        return trim_blanks(text);
    }
    if (!success) {
        return make_error("the Bridge answered without success");
    }
    if (!data) {
        return make_error("the Bridge's answer has no data");
    }
    return *data;
}

// The alert the cut goes through, from what was read of it.
std::optional<NorvAlert> read_cut_alert(std::string_view text) {
    std::string cut_member;
    auto record = read_object_by_members(text, true, &cut_member);
    if (!record) {
        return std::nullopt;
    }
    Json& alert = *record;
    // Without these whole, the alert cannot be told apart from the next read's or weighed.
    if (cut_member == "id" || cut_member == "severity" || !alert.contains("id") ||
        !alert.contains("severity")) {
        return std::nullopt;
    }
    // A summary the cut came before is shown as the mark of what was cut.
    const Json empty_values = {
        {"timestamp", ""},      {"filePath", ""},    {"summary", std::string(ELLIPSIS)},
        {"errorCount", 0},      {"warningCount", 0}, {"details", Json::array()},
        {"acknowledged", false}};
    for (auto member = empty_values.begin(); member != empty_values.end(); ++member) {
        if (!alert.contains(member.key())) {
            alert[member.key()] = member.value();
        }
    }
    auto parsed = parse_norv_alert(alert);
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(parsed).value();
}

// A byte order mark before the answer is passed over, as the JSON parser passes it over.
std::string_view without_byte_order_mark(std::string_view body) {
    constexpr std::string_view MARK = "\xEF\xBB\xBF";
    return body.starts_with(MARK) ? body.substr(MARK.size()) : body;
}

} // namespace

Result<Json> unwrap_bridge_body(std::string_view body) {
    const std::string text = with_unreadable_text_replaced(without_byte_order_mark(body));
    auto record = record_text(text, false);
    if (!record) {
        return make_error(record.error());
    }
    return read_record(*record);
}

Result<std::vector<NorvAlert>> read_norv_alerts(std::string_view body, bool cut) {
    body = without_byte_order_mark(body);
    const std::string text = with_unreadable_text_replaced(cut ? without_cut_character(body) : body);
    auto list = record_text(text, cut);
    if (!list) {
        return make_error(list.error());
    }
    Scanner scanner(*list);
    if (!scanner.take('[')) {
        return make_error("the alerts are not a list");
    }
    std::vector<NorvAlert> alerts;
    if (scanner.take(']')) {
        return alerts;
    }
    while (true) {
        if (cut && scanner.at_end()) {
            return alerts;
        }
        const std::size_t start = scanner.pos();
        if (!scanner.skip_value()) {
            if (!cut) {
                return make_error("invalid JSON");
            }
            if (auto alert = read_cut_alert(list->substr(start))) {
                alerts.push_back(std::move(*alert));
            }
            return alerts;
        }
        // An alert that cannot be read is left out alone: the others still notify.
        if (auto record = read_record(trim_blanks(scanner.since(start)))) {
            if (auto alert = parse_norv_alert(*record)) {
                alerts.push_back(std::move(alert).value());
            }
        }
        if (scanner.take(',')) {
            continue;
        }
        if (scanner.take(']')) {
            if (!cut && !scanner.at_end()) {
                return make_error("invalid JSON");
            }
            return alerts;
        }
        if (cut && scanner.at_end()) {
            return alerts;
        }
        return make_error("the alerts are not a list");
    }
}

} // namespace norv
