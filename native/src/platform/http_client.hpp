#pragma once

#include "core/result.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace norv {

// The largest answer body a request takes unless it names its own limit: far above any
// status, alert list or token answer, and small enough that an endless or huge body from a
// faulty or hostile peer cannot exhaust memory.
inline constexpr std::size_t DEFAULT_HTTP_BODY_CAP = std::size_t(4) << 20;

// The text of a request whose answer body went past its limit.
std::string body_over_cap_text(std::size_t cap);

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Every request has a limit; none waits for ever.
    std::chrono::milliseconds timeout{5000};
    // An answer with a longer body is a failure with body_over_cap_text, never half a body.
    std::size_t max_body_bytes = DEFAULT_HTTP_BODY_CAP;
    // Past the limit, keeps the body's first max_body_bytes and stops reading instead of
    // failing; the response says it was cut. For callers that can use the start of a body.
    bool keep_prefix_over_cap = false;
    // Each piece of the body passes through this as it arrives, and the body is what it
    // writes, so max_body_bytes bounds what is kept rather than what was sent (the time-out
    // bounds that). For answers whose records read as well from a shortened form.
    std::function<void(std::string_view piece, std::string& body)> body_filter;
};

struct HttpResponse {
    int status = 0;
    // The reason phrase of the status line as the server sent it (may be empty).
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The body is only the first max_body_bytes of a longer one (keep_prefix_over_cap).
    bool body_cut = false;

    // The first header of that name, compared without regard to case.
    const std::string* header(std::string_view name) const;
};

// Keeps an answer's body as its pieces arrive, through the request's filter and within its
// limit, for every client alike.
class BodyKeeper {
public:
    explicit BodyKeeper(const HttpRequest& request) : m_request(request) {}

    // False once the limit is reached and the transfer should stop: the body is then cut, when
    // the request keeps a prefix, or else over_cap().
    bool take(std::string_view piece, HttpResponse& response);
    bool over_cap() const { return m_over_cap; }

private:
    const HttpRequest& m_request;
    std::string m_filtered;
    bool m_over_cap = false;
};

// Blocking HTTP with TLS verification on. Called from the async runtime's threads.
// A transport failure or a time-out is an error; any HTTP status is a response.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual Result<HttpResponse> send(const HttpRequest& request) = 0;
};

} // namespace norv
