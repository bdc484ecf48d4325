#include "health/alert_list_prefix.hpp"

#include "core/json.hpp"
#include "health/norv_records.hpp"

namespace norv {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the structure of a JSON text that may end anywhere. It only finds where values
// begin and end; each complete alert is then read by the JSON parser itself.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    std::size_t pos() const { return m_pos; }
    std::string_view since(std::size_t start) const { return m_text.substr(start, m_pos - start); }

    // The next character after blanks, or '\0' at the end of the text.
    char peek() {
        while (m_pos < m_text.size() && is_space(m_text[m_pos])) {
            ++m_pos;
        }
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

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

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Moves the scanner just inside the alert array: the whole body, or an envelope's "data".
Result<void> enter_alert_list(Scanner& scanner) {
    if (scanner.take('[')) {
        return ok();
    }
    if (!scanner.take('{')) {
        return make_error("the alerts are not a list");
    }
    bool success = false;
    while (scanner.peek() == '"') {
        const std::size_t key_start = scanner.pos();
        if (!scanner.skip_string()) {
            break;
        }
        const std::string_view key = scanner.since(key_start);
        if (!scanner.take(':')) {
            break;
        }
        if (key == "\"data\"") {
            if (!success) {
                return make_error("the Bridge answered without success");
            }
            return scanner.take('[') ? ok() : make_error("the alerts are not a list");
        }
        scanner.peek();
        const std::size_t value_start = scanner.pos();
        if (!scanner.skip_value()) {
            break;
        }
        if (key == "\"success\"") {
            success = trim_blanks(scanner.since(value_start)) == "true";
        }
        if (!scanner.take(',')) {
            break;
        }
    }
    return make_error("the Bridge's answer has no data");
}

} // namespace

Result<std::vector<NorvAlert>> parse_norv_alerts_prefix(std::string_view body) {
    const std::string text = with_unreadable_text_replaced(body);
    Scanner scanner(text);
    if (auto entered = enter_alert_list(scanner); !entered) {
        return make_error(entered.error());
    }
    std::vector<NorvAlert> alerts;
    while (scanner.peek() != '\0' && scanner.peek() != ']') {
        const std::size_t start = scanner.pos();
        if (!scanner.skip_value()) {
            // The alert the cut went through.
            break;
        }
        auto value = parse_json(scanner.since(start));
        if (!value) {
            return make_error(value.error());
        }
        if (auto alert = parse_norv_alert(*value)) {
            alerts.push_back(std::move(alert).value());
        }
        const char next = scanner.peek();
        if (next == ',') {
            scanner.take(',');
        } else if (next != ']' && next != '\0') {
            return make_error("the alerts are not a list");
        }
    }
    return alerts;
}

} // namespace norv
