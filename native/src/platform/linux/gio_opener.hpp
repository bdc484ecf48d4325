#pragma once

#include "platform/opener.hpp"

namespace norv {

// Opens through GIO's default handlers (the desktop's browser and file viewer).
class GioOpener : public Opener {
public:
    Result<void> open_url(const std::string& url) override;
    Result<void> open_path(const std::string& path) override;
};

} // namespace norv
