/*
 * Gives each reply exactly one answer. exchange sets the flag and returns its old value, so only
 * the first resolve or reject reaches deliver.
 */
#include "commands/command_call.hpp"

namespace norv {

void CommandReply::resolve(const OrderedJson& value) {
    if (m_answered.exchange(true)) {
        return;
    }
    deliver(true, to_json_text(value));
}

void CommandReply::reject(const std::string& text) {
    if (m_answered.exchange(true)) {
        return;
    }
    deliver(false, to_json_text(Json(text)));
}

} // namespace norv
