#pragma once

#include "commands/command_call.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/bounded_file.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

// One message from the page as an adapter receives it.
struct PageMessage {
    // The message's text; none when the page sent something other than a string.
    std::optional<std::string> text;
    // Whether the web view showed the application's own page (its origin) when it arrived.
    bool from_app_page = false;
};

// What the page asks of the shell through the injected interface.
struct PageCall {
    std::string kind; // "command" or "platform"
    std::string name;
    Json args = Json::object();
};

// The largest page message read. It leaves room for the largest value a store file may hold
// (with the call around it), and refuses anything larger before it is parsed.
inline constexpr std::size_t PAGE_MESSAGE_CAP = STORE_FILE_CAP + (std::size_t(1) << 20);

// Reads one page message. Only the application's own page, carrying this run's key, may
// call the shell; anything else is refused with the text the page is answered with. The
// key is compared but never logged.
Result<PageCall> read_page_call(const PageMessage& message, std::string_view run_key);

// The text the page's promise resolves with: {"ok":true,"value":...} or
// {"ok":false,"error":...}. `json_text` is the value, or the error text as a JSON string.
std::string reply_envelope(bool success, const std::string& json_text);

} // namespace norv
