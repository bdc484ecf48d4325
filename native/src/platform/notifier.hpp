#pragma once

#include "core/result.hpp"

#include <string>

namespace norv {

// Desktop notifications. Safe to call from any thread.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual Result<void> show(const std::string& title, const std::string& body) = 0;
};

} // namespace norv
