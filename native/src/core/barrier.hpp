#pragma once

#include <exception>
#include <optional>
#include <string>

namespace norv {

// Runs `fn` and hands back what it threw as a text, or nothing when it returned. This is
// the barrier around every page call and background task: a throw from a library or a
// bug ends that one piece of work with an error, never the whole program.
template <typename Fn>
std::optional<std::string> run_guarded(Fn&& fn) noexcept {
    try {
        fn();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("an unknown exception");
    }
}

} // namespace norv
