#pragma once

#include "core/result.hpp"

#include <string>

namespace norv {

// The system's URL and file opener. Returns once the handler has been launched; the error
// is the opener's own text.
class Opener {
public:
    virtual ~Opener() = default;
    virtual Result<void> open_url(const std::string& url) = 0;
    virtual Result<void> open_path(const std::string& path) = 0;
};

} // namespace norv
