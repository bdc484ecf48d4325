/*
 * Out-of-line members of two platform value types: a case-insensitive header lookup on an HTTP
 * response, and a readable text for a process exit status.
 */
#include "core/text.hpp"
#include "platform/http_client.hpp"
#include "platform/process.hpp"

namespace norv {

const std::string* HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // The first match in stored order wins. The pointer refers into `headers`.
        if (iequals(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

std::string ExitStatus::describe() const {
    if (code) {
        return "exit code: " + std::to_string(*code);
    }
    if (signal) {
        return "signal: " + std::to_string(*signal);
    }
    return "unknown exit status";
}

} // namespace norv
