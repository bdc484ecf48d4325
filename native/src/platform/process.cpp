/*
 * Renders an exit status as text, preferring the exit code over the signal when both are set.
 */
#include "platform/process.hpp"

namespace norv {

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
