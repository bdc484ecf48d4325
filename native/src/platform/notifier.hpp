#pragma once

#include "core/result.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace norv {

// A notice's title and body are each shown_text (core/text.hpp) of at most this many bytes: a
// notification shows a few lines, and whatever is held or sent for one stays small however
// long the text it was given.
inline constexpr std::size_t NOTICE_TEXT_CAP = 4096;

// Desktop notifications. Safe to call from any thread.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual Result<void> show(const std::string& title, const std::string& body) = 0;
};

} // namespace norv
