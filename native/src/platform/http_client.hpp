#pragma once

#include "core/result.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace norv {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Every request has a limit; none waits for ever.
    std::chrono::milliseconds timeout{5000};
};

struct HttpResponse {
    int status = 0;
    // The reason phrase of the status line as the server sent it (may be empty).
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name, compared without regard to case.
    const std::string* header(std::string_view name) const;
};

// Blocking HTTP with TLS verification on. Called from the async runtime's threads.
// A transport failure or a time-out is an error; any HTTP status is a response.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual Result<HttpResponse> send(const HttpRequest& request) = 0;
};

} // namespace norv
