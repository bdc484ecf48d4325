#include "fixtures/loopback_http_server.hpp"
#include "platform/linux/curl_http_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace norv::testing {
namespace {

TEST(CurlHttpClient, ReadsStatusReasonHeadersAndBody) {
    struct Case {
        std::string status_line;
        int status;
        std::string reason;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK", 200, "OK"},
        {"HTTP/1.1 404 Not Found", 404, "Not Found"},
        {"HTTP/1.1 503 Service Unavailable", 503, "Service Unavailable"},
        {"HTTP/1.1 204", 204, ""},
    };
    for (const auto& c : cases) {
        const std::string body = c.status == 204 ? "" : "{\"ok\":true}";
        LoopbackHttpServer server([&](const ReceivedRequest&) {
            return LoopbackHttpServer::response(
                c.status_line, {"X-Corvane-Bridge: Corvane.Bridge", "X-Twice: 1", "X-Twice: 2"}, body);
        });
        ASSERT_TRUE(server.bound());
        CurlHttpClient client;
        HttpRequest request;
        request.url = server.base() + "/api/health";
        auto response = client.send(request);
        ASSERT_TRUE(response) << response.error();
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(response->reason, c.reason);
        EXPECT_EQ(response->body, body);
        ASSERT_TRUE(response->header("x-corvane-bridge"));
        EXPECT_EQ(*response->header("x-corvane-bridge"), "Corvane.Bridge");
        ASSERT_TRUE(response->header("x-twice"));
        EXPECT_EQ(*response->header("x-twice"), "1");
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].method, "GET");
        EXPECT_EQ(server.requests()[0].target, "/api/health");
    }
}

TEST(CurlHttpClient, SendsMethodHeadersAndBody) {
    struct Case {
        std::string method;
        std::string body;
    };
    const Case cases[] = {{"POST", R"({"token":"abc"})"}, {"PUT", "x=1"}, {"DELETE", ""}, {"POST", ""}};
    for (const auto& c : cases) {
        LoopbackHttpServer server(
            [](const ReceivedRequest&) { return LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, ""); });
        CurlHttpClient client;
        HttpRequest request;
        request.method = c.method;
        request.url = server.base() + "/api/auth/relay/redeem?x=1";
        request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}};
        request.body = c.body;
        auto response = client.send(request);
        ASSERT_TRUE(response) << response.error();
        ASSERT_EQ(server.requests().size(), 1u);
        const ReceivedRequest received = server.requests()[0];
        EXPECT_EQ(received.method, c.method);
        EXPECT_EQ(received.target, "/api/auth/relay/redeem?x=1");
        EXPECT_EQ(received.body, c.body);
        const auto& lines = received.header_lines;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Type: application/json"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Authorization: Bearer t"), lines.end());
    }
}

TEST(CurlHttpClient, TransportFailuresAreErrorsWithCurlsText) {
    // A port that was just free, so nothing listens there.
    std::uint16_t closed_port;
    {
        LoopbackHttpServer probe([](const ReceivedRequest&) { return std::string(); });
        closed_port = probe.port();
    }
    LoopbackHttpServer silent([](const ReceivedRequest&) { return std::optional<std::string>(); });
    const std::pair<std::string, std::string> cases[] = {
        {silent.base() + "/api/health", "timed out"},
        {"http://127.0.0.1:" + std::to_string(closed_port) + "/", "Failed to connect"},
        {"file:///etc/hostname", "not supported"},
        {"not a url", "bad/illegal format"},
    };
    CurlHttpClient client;
    for (const auto& [url, text] : cases) {
        HttpRequest request;
        request.url = url;
        request.timeout = std::chrono::milliseconds(300);
        auto response = client.send(request);
        ASSERT_FALSE(response) << url;
        EXPECT_NE(response.error().find(text), std::string::npos) << url << ": " << response.error();
    }
}

} // namespace
} // namespace norv::testing
