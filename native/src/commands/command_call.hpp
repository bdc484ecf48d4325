#pragma once

#include "core/json.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace norv {

// The answer channel of one call from the page. It takes exactly one answer; later ones
// are dropped. Adapters decide on which thread the answer travels.
class CommandReply {
public:
    virtual ~CommandReply() = default;
    void resolve(const OrderedJson& value);
    void reject(const std::string& text);
    bool answered() const { return m_answered.load(); }

protected:
    // `json_text` is the value, or for an error the text as a JSON string.
    virtual void deliver(bool success, const std::string& json_text) = 0;

private:
    std::atomic<bool> m_answered{false};
};

struct CommandCall {
    std::string name;
    Json args = Json::object();
    std::shared_ptr<CommandReply> reply;
};

// The decoded arguments of a command: every argument of the table is text.
using CommandArgs = std::map<std::string, std::optional<std::string>>;

} // namespace norv
