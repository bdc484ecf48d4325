#pragma once

#include "platform/http_client.hpp"

#include <functional>
#include <mutex>
#include <vector>

namespace norv::testing {

// An HTTP client whose answers a test scripts with one handler; every request is recorded.
// With no handler set, a request fails as an unreachable server would.
class ScriptedHttpClient : public HttpClient {
public:
    using Handler = std::function<Result<HttpResponse>(const HttpRequest&)>;

    Result<HttpResponse> send(const HttpRequest& request) override {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            handler = m_handler;
        }
        if (!handler) {
            return make_error("connection refused");
        }
        return handler(request);
    }

    void answer(int status, std::string body) {
        set([status, body](const HttpRequest&) {
            return Result<HttpResponse>(HttpResponse{status, "", {}, body});
        });
    }
    void fail(std::string error) {
        set([error](const HttpRequest&) { return Result<HttpResponse>(make_error(error)); });
    }
    void set(Handler handler) {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    std::vector<HttpRequest> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    Handler m_handler;
    std::vector<HttpRequest> m_requests;
};

} // namespace norv::testing
