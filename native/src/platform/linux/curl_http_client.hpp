#pragma once

#include "platform/http_client.hpp"

namespace norv {

// HTTP over libcurl, shared by every caller. Each request gets its own handle, so calls from
// several threads do not meet. TLS certificates and host names are verified, redirects are
// not followed, and only http and https are spoken.
class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    Result<HttpResponse> send(const HttpRequest& request) override;
};

} // namespace norv
