#include "platform/linux/curl_http_client.hpp"

#include "core/text.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace norv {

namespace {

// Headers are few and short in every answer the program reads.
constexpr std::size_t HEADER_BYTES_CAP = std::size_t(256) << 10;

struct Received {
    explicit Received(const HttpRequest& request) : body(request) {}
    HttpResponse response;
    BodyKeeper body;
    std::size_t header_bytes = 0;
    bool headers_over_cap = false;
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes the reason phrase from a status line ("HTTP/1.1 404 Not Found"); HTTP/2 has none.
std::string reason_phrase(std::string_view line) {
    auto first = line.find(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    auto second = line.find(' ', first + 1);
    if (second == std::string_view::npos) {
        return {};
    }
    return std::string(trim(line.substr(second + 1)));
}

// One call per header line. A new status line starts a new response (after a 100 Continue
// or an informational answer), so only the final response's headers are kept.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const std::size_t length = size * count;
    std::string_view line(data, length);
    received->header_bytes += length;
    if (received->header_bytes > HEADER_BYTES_CAP) {
        received->headers_over_cap = true;
        return 0;
    }
    if (starts_with(line, "HTTP/")) {
        received->response.headers.clear();
        received->response.reason = reason_phrase(trim(line));
        return length;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        received->response.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                                std::string(trim(line.substr(colon + 1))));
    }
    return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const std::size_t length = size * count;
    // Returning less than was given makes curl stop the transfer at once.
    return received->body.take(std::string_view(data, length), received->response) ? length : 0;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void set_method(CURL* curl, const HttpRequest& request) {
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        return;
    }
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT" ||
        request.method == "PATCH") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    if (request.method != "GET" && request.method != "POST") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

} // namespace

CurlHttpClient::CurlHttpClient() {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<HttpResponse> CurlHttpClient::send(const HttpRequest& request) {
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        return make_error("cannot create an HTTP request");
    }
    CURL* handle = curl.get();
    char error_text[CURL_ERROR_SIZE] = {0};
    Received received(request);

    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Signals cannot carry time-outs in a threaded program.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Curl reads zero as "no limit"; every request here has one.
    const long timeout_ms = std::max<long>(1, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &received);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
    // With a declared length over the limit curl refuses before reading any of the body
    // (unless what is kept is a prefix, or a filtered form shorter than what is sent).
    if (!request.keep_prefix_over_cap && !request.body_filter) {
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    }
    set_method(handle, request);

    curl_slist* raw_headers = nullptr;
    bool has_expect = false;
    for (const auto& [name, value] : request.headers) {
        has_expect = has_expect || iequals(name, "Expect");
        raw_headers = curl_slist_append(raw_headers, (name + ": " + value).c_str());
    }
    // Curl would otherwise hold back larger bodies for a 100 Continue that small servers
    // never send.
    if (!has_expect) {
        raw_headers = curl_slist_append(raw_headers, "Expect:");
    }
    std::unique_ptr<curl_slist, ListDeleter> headers(raw_headers);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(handle);
    if (received.body.over_cap() || code == CURLE_FILESIZE_EXCEEDED) {
        return make_error(body_over_cap_text(request.max_body_bytes));
    }
    if (received.headers_over_cap) {
        return make_error("the answer's headers are larger than their limit of " +
                          std::to_string(HEADER_BYTES_CAP >> 10) + " KiB");
    }
    // A transfer stopped on purpose once the kept prefix was full is an answer.
    if (code != CURLE_OK && !received.response.body_cut) {
        return make_error(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code)));
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    received.response.status = static_cast<int>(status);
    return std::move(received.response);
}

} // namespace norv
