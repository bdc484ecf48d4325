/*
 * Integration tests for CurlHttpClient against servers on loopback: how the status, reason,
 * headers and body of an answer are read, how the method, headers and body of a request are sent,
 * how a failed transport reports curl's own text, and how the body limit is enforced.
 * LoopbackHttpServer serves the answers that arrive whole; StreamingServer is a raw-socket server
 * that sends a fixed head and then streams filler, counting what it sends, so the limit can be
 * tested against endless and oversized bodies.
 */
#include "fixtures/loopback_http_server.hpp"
#include "platform/linux/curl_http_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace norv::testing {
namespace {

TEST(CurlHttpClient, ReadsStatusReasonHeadersAndBody) {
    struct Case {
        std::string status_line;
        int status;
        std::string reason;
    };
    // "HTTP/1.1 204" carries no reason phrase, so the reason read back must be empty.
    const Case cases[] = {
        {"HTTP/1.1 200 OK", 200, "OK"},
        {"HTTP/1.1 404 Not Found", 404, "Not Found"},
        {"HTTP/1.1 503 Service Unavailable", 503, "Service Unavailable"},
        {"HTTP/1.1 204", 204, ""},
    };
    for (const auto& c : cases) {
        // A 204 answer carries no body.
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
        // The header was sent as "X-Corvane-Bridge" and is looked up in lower case, so lookup
        // ignores case.
        ASSERT_TRUE(response->header("x-corvane-bridge"));
        EXPECT_EQ(*response->header("x-corvane-bridge"), "Corvane.Bridge");
        ASSERT_TRUE(response->header("x-twice"));
        // X-Twice is sent twice; the lookup returns the first value, "1".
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
    // Empty bodies are covered for DELETE and for POST alike.
    const Case cases[] = {{"POST", R"({"token":"abc"})"}, {"PUT", "x=1"}, {"DELETE", ""}, {"POST", ""}};
    for (const auto& c : cases) {
        LoopbackHttpServer server(
            [](const ReceivedRequest&) { return LoopbackHttpServer::response("HTTP/1.1 200 OK", {}, ""); });
        CurlHttpClient client;
        HttpRequest request;
        request.method = c.method;
        // The query string must reach the server unchanged as part of the target.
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
        // Each request header must arrive as a single "Name: value" line.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Type: application/json"), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Authorization: Bearer t"), lines.end());
    }
}

TEST(CurlHttpClient, TransportFailuresAreErrorsWithCurlsText) {
    // A port that was just free, so nothing listens there.
    std::uint16_t closed_port;
    {
        // The probe is destroyed at the end of the block, so its port is closed by the time the
        // request is sent.
        LoopbackHttpServer probe([](const ReceivedRequest&) { return std::string(); });
        closed_port = probe.port();
    }
    // Accepts the connection but never answers, so only the 300 ms timeout ends the request.
    LoopbackHttpServer silent([](const ReceivedRequest&) { return std::optional<std::string>(); });
    const std::pair<std::string, std::string> cases[] = {
        {silent.base() + "/api/health", "timed out"},
        {"http://127.0.0.1:" + std::to_string(closed_port) + "/", "Failed to connect"},
        {"file:///etc/hostname", "not supported"},
        {"not a url", "bad/illegal format"},
    };
    CurlHttpClient client;
    // Each case only checks that curl's message contains the given text, not its whole wording.
    for (const auto& [url, text] : cases) {
        HttpRequest request;
        request.url = url;
        request.timeout = std::chrono::milliseconds(300);
        auto response = client.send(request);
        ASSERT_FALSE(response) << url;
        EXPECT_NE(response.error().find(text), std::string::npos) << url << ": " << response.error();
    }
}

// Answers every connection with `head` and then writes body bytes until the client goes
// away or `body_bytes` are sent (without end when zero).
class StreamingServer {
public:
    StreamingServer(std::string head, std::size_t body_bytes)
        : m_head(std::move(head)), m_body_bytes(body_bytes) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the kernel choose a free port; getsockname then reads the chosen one back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread starts only once m_port is known, so base() is usable straight after
        // construction.
        m_thread = std::thread([this] { serve(); });
    }
    ~StreamingServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::size_t sent() const { return m_sent.load(); }

private:
    // Serves one connection only, then returns.
    void serve() {
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        char request[4096];
        (void)::recv(fd, request, sizeof request, 0);
        (void)::send(fd, m_head.data(), m_head.size(), MSG_NOSIGNAL);
        const std::string chunk(64 * 1024, 'x');
        // A body_bytes of 0 means no end; otherwise the body is sent in 64 KiB chunks, so 1 MiB is
        // exactly 16 of them.
        while (m_body_bytes == 0 || m_sent < m_body_bytes) {
            // MSG_NOSIGNAL turns a write to a closed client into an error instead of a SIGPIPE
            // that would end the test process.
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            m_sent += std::size_t(n);
        }
        ::close(fd);
    }

    std::string m_head;
    std::size_t m_body_bytes;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    // Atomic because serve() adds to it on its own thread while sent() may read it from the test's
    // thread.
    std::atomic<std::size_t> m_sent{0};
    std::thread m_thread;
};

TEST(CurlHttpClient, AnAnswerOverItsBodyLimitIsAFailureOfItsOwn) {
    struct Case {
        const char* what;
        std::string head;
        std::size_t body_bytes;
        std::size_t cap;
    };
    const Case cases[] = {
        {"an endless body", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 0, DEFAULT_HTTP_BODY_CAP},
        {"a declared 100 MB body", "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n", 100u << 20,
         DEFAULT_HTTP_BODY_CAP},
        {"a body just over a small limit", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 1u << 20,
         (1u << 20) - 1},
    };
    for (const auto& c : cases) {
        StreamingServer server(c.head, c.body_bytes);
        CurlHttpClient client;
        HttpRequest request;
        request.url = server.base() + "/api/norv/alerts";
        request.timeout = std::chrono::seconds(5);
        request.max_body_bytes = c.cap;
        const auto started = std::chrono::steady_clock::now();
        auto response = client.send(request);
        ASSERT_FALSE(response) << c.what;
        // Every case fails with the same message, built from the limit that was passed.
        EXPECT_EQ(response.error(), body_over_cap_text(c.cap)) << c.what;
        // Refused as soon as the limit is passed, long before the time limit.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.what;
    }
    // The default limit of 4 MiB is spelled out in mebibytes.
    EXPECT_EQ(body_over_cap_text(DEFAULT_HTTP_BODY_CAP),
              "the answer's body is larger than its limit of 4 MiB");
}

TEST(CurlHttpClient, AnAnswerAtItsBodyLimitIsTakenWhole) {
    // Content-Length 1048576 equals the 1 << 20 limit, so the limit is inclusive: a body of
    // exactly that size is kept whole.
    StreamingServer server("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n", 1u << 20);
    CurlHttpClient client;
    HttpRequest request;
    request.url = server.base() + "/";
    request.max_body_bytes = 1u << 20;
    auto response = client.send(request);
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->body.size(), 1u << 20);
}

} // namespace
} // namespace norv::testing
