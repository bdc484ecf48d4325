#include "shell/page_script_fill.hpp"

#include "core/json.hpp"

#include <algorithm>

namespace norv {

std::string fill_page_script(std::string_view source, const PageScriptFill& fill) {
    const std::string host_literal = to_json_text(Json(fill.account_host));
    std::string out;
    out.reserve(source.size() + fill.run_key.size() + host_literal.size());
    std::size_t at = 0;
    while (at < source.size()) {
        const std::size_t key = source.find(RUN_KEY_PLACEHOLDER, at);
        const std::size_t host = source.find(ACCOUNT_HOST_PLACEHOLDER, at);
        const std::size_t next = std::min(key, host);
        if (next == std::string_view::npos) {
            break;
        }
        out.append(source.substr(at, next - at));
        if (next == key) {
            out += fill.run_key;
            at = next + RUN_KEY_PLACEHOLDER.size();
        } else {
            out += host_literal;
            at = next + ACCOUNT_HOST_PLACEHOLDER.size();
        }
    }
    out.append(source.substr(at));
    return out;
}

} // namespace norv
