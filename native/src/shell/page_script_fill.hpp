#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norv {

// The values the shell writes into its injected scripts before the page runs them.
struct PageScriptFill {
    // The per-run key every page call carries; it stays inside the script's closure.
    std::string run_key;
    // The host name of the account service in use; empty when there is none.
    std::string account_host;
    // The largest message the shell reads, so that the page refuses a longer one itself.
    std::size_t message_cap = 0;
};

// Stands inside a string literal of the script.
inline constexpr std::string_view RUN_KEY_PLACEHOLDER = "__NORV_RUN_KEY__";
// Stands inside a string literal the script reads as a number.
inline constexpr std::string_view MESSAGE_CAP_PLACEHOLDER = "__NORV_MESSAGE_CAP__";
// Stands for a whole string literal, quotes included.
inline constexpr std::string_view ACCOUNT_HOST_PLACEHOLDER = "\"__NORV_ACCOUNT_HOST__\"";

// The script with every placeholder replaced in one pass, so a value is never searched for
// placeholders itself. The account host comes from the environment and is written as a JSON
// string literal, which the script reads as a plain string whatever the host holds.
std::string fill_page_script(std::string_view source, const PageScriptFill& fill);

} // namespace norv
