/*
 * Checks a raw page message and unpacks it into a PageCall, and wraps the shell's answers in the
 * envelope the page's promise receives.
 */
#include "shell/page_call.hpp"

#include <utility>

namespace norv {

Result<PageCall> read_page_call(const PageMessage& message, std::string_view run_key) {
    if (!message.text || !message.from_app_page) {
        return make_error("not allowed: the caller is not the application's page");
    }
    // The size is tested before parsing, so an oversized message is never parsed.
    if (message.text->size() > PAGE_MESSAGE_CAP) {
        return make_error("invalid message from the page: it is " + std::to_string(message.text->size()) +
                          " bytes long, more than the " + std::to_string(PAGE_MESSAGE_CAP) +
                          " a message may be");
    }
    auto parsed = parse_json(*message.text);
    if (!parsed) {
        return make_error("invalid message from the page: " + parsed.error());
    }
    Json& body = *parsed;
    if (!body.is_object() || !body["key"].is_string() || body["key"].get<std::string>() != run_key ||
        !body["cmd"].is_string() || !body["kind"].is_string()) {
        return make_error("not allowed: the call does not carry this window's key");
    }
    PageCall call;
    call.kind = body["kind"].get<std::string>();
    call.name = body["cmd"].get<std::string>();
    // A missing "args" becomes an empty object; one that is present is taken as it is, whatever
    // its type.
    call.args = body.contains("args") ? body["args"] : Json::object();
    return call;
}

std::string reply_envelope(bool success, const std::string& json_text) {
    // json_text is inserted verbatim, so it must already be JSON text.
    return std::string("{\"ok\":") + (success ? "true,\"value\":" : "false,\"error\":") + json_text + "}";
}

} // namespace norv
