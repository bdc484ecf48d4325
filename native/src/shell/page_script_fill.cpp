/*
 * Writes the shell's run key, account host and message cap into a script's placeholders in one
 * left-to-right pass, so text already written out is never searched again.
 */
#include "shell/page_script_fill.hpp"

#include "core/json.hpp"

#include <string>
#include <utility>

namespace norv {

std::string fill_page_script(std::string_view source, const PageScriptFill& fill) {
    const std::string host_literal = to_json_text(Json(fill.account_host));
    const std::string cap = std::to_string(fill.message_cap);
    const std::pair<std::string_view, std::string_view> values[] = {
        {RUN_KEY_PLACEHOLDER, fill.run_key},
        {ACCOUNT_HOST_PLACEHOLDER, host_literal},
        {MESSAGE_CAP_PLACEHOLDER, cap},
    };
    std::string out;
    out.reserve(source.size() + fill.run_key.size() + host_literal.size() + cap.size());
    std::size_t at = 0;
    // Each turn finds the earliest of the three placeholders at or after at; on a tie the one
    // listed first wins. For "a__NORV_MESSAGE_CAP__b" with a cap of 4096 the output is "a4096b".
    // When no placeholder is left, find returns npos for all three and the rest of the source is
    // copied whole.
    while (at < source.size()) {
        std::size_t next = std::string_view::npos;
        const std::pair<std::string_view, std::string_view>* found = nullptr;
        for (const auto& value : values) {
            const std::size_t where = source.find(value.first, at);
            if (where < next) {
                next = where;
                found = &value;
            }
        }
        if (found == nullptr) {
            break;
        }
        out.append(source.substr(at, next - at));
        out += found->second;
        at = next + found->first.size();
    }
    out.append(source.substr(at));
    return out;
}

} // namespace norv
