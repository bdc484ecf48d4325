/*
 * Table-driven tests for bridge discovery. They cover parsing the discovery record, accepting only
 * a loopback http API base with a port, building the health probe address, and checking the
 * identity headers of a probe response. Each case lists an input and the expected verdict, and the
 * loops print the failing input.
 */
#include "bridge/bridge_discovery.hpp"

#include <gtest/gtest.h>

namespace norv {
namespace {

// One discovery text and whether parsing should succeed.
struct RecordCase {
    const char* text;
    bool valid;
};

// The cases require each known key exactly once, with schemaVersion an integer in 0..255,
// processId an integer in 0..4294967295 and apiBase a string. Surrounding whitespace is allowed
// but trailing text is not. The top level must be an object, and invalid UTF-8 and empty input are
// rejected.
TEST(BridgeDiscoveryRecord, AcceptsOnlyWellFormedRecords) {
    const RecordCase cases[] = {
        {R"({"schemaVersion":1,"processId":4242,"apiBase":"http://127.0.0.1:5300/"})", true},
        {R"( {"apiBase":"x","processId":0,"schemaVersion":255} )", true},
        {R"({"schemaVersion":1,"processId":4294967295,"apiBase":"x"})", true},
        // Members it does not know are ignored, whatever they hold.
        {R"({"schemaVersion":1,"processId":1,"apiBase":"x","startedAt":"now","extra":{"a":1,"a":2}})", true},
        {R"({"schemaVersion":1,"schemaVersion":1,"processId":1,"apiBase":"x"})", false},
        {R"({"schemaVersion":1,"processId":1,"apiBase":"x","apiBase":"y"})", false},
        {R"({"schemaVersion":256,"processId":1,"apiBase":"x"})", false},
        {R"({"schemaVersion":1,"processId":-1,"apiBase":"x"})", false},
        {R"({"schemaVersion":1,"processId":4294967296,"apiBase":"x"})", false},
        {R"({"schemaVersion":1.0,"processId":1,"apiBase":"x"})", false},
        {R"({"schemaVersion":"1","processId":1,"apiBase":"x"})", false},
        {R"({"schemaVersion":1,"processId":1})", false},
        {R"({"schemaVersion":1,"processId":1,"apiBase":5300})", false},
        {R"({"schemaVersion":1,"processId":1,"apiBase":"x"} trailing)", false},
        {R"([1,4242,"http://127.0.0.1:5300"])", false},
        {"{\"schemaVersion\":1,\"processId\":1,\"apiBase\":\"\xff\"}", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_bridge_discovery(c.text).has_value(), c.valid) << c.text;
    }
}

// The address is stored verbatim, with no lowercasing and with its trailing slash kept.
TEST(BridgeDiscoveryRecord, KeepsTheBaseAddressAsWritten) {
    auto record =
        parse_bridge_discovery(R"({"schemaVersion":1,"processId":77,"apiBase":"http://LOCALHOST:5300/"})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->schema_version, 1);
    EXPECT_EQ(record->process_id, 77u);
    EXPECT_EQ(record->api_base, "http://LOCALHOST:5300/");
}

TEST(BridgeDiscoveryApiBase, AcceptsOnlyPlainLoopbackHttpWithAPort) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:5300", true},
        {"http://127.0.0.1:5300/", true},
        {"http://localhost:5300/", true},
        {"http://LocalHost:5300", true},
        {"HTTP://localhost:5300", true},
        {"http://localhost", false},
        {"http://localhost:80", false},
        {"https://127.0.0.1:5300", false},
        {"http://[::1]:5300", false},
        {"http://127.0.0.2:5300", false},
        {"http://0x7f.0.0.1:5300", true},
        {"http://localhost.:5300", false},
        {"http://localhost:5300/api", false},
        {"http://localhost:5300//", false},
        {"http://localhost:5300/?x=1", false},
        {"http://localhost:5300?", false},
        {"http://localhost:5300/#top", false},
        {"http://localhost:5300#", false},
        {"http://user@localhost:5300", false},
        {"http://:secret@localhost:5300", false},
        {"http://localhost:99999", false},
        {"localhost:5300", false},
        {"", false},
    };
    for (const auto& [text, accepted] : cases) {
        EXPECT_EQ(is_loopback_api_base(text), accepted) << text;
    }
}

// Every trailing slash is stripped before "/api/health" is appended, so three slashes give the
// same URL as none.
TEST(BridgeDiscoveryApiBase, ProbeAddressDropsEveryTrailingSlash) {
    EXPECT_EQ(bridge_probe_url("http://127.0.0.1:5300/"), "http://127.0.0.1:5300/api/health");
    EXPECT_EQ(bridge_probe_url("http://localhost:5300"), "http://localhost:5300/api/health");
    EXPECT_EQ(bridge_probe_url("http://localhost:5300///"), "http://localhost:5300/api/health");
}

// Builds a response with only a status and headers; the body stays empty.
HttpResponse answer(int status, std::vector<std::pair<std::string, std::string>> headers) {
    HttpResponse response;
    response.status = status;
    response.headers = std::move(headers);
    return response;
}

// Any 2xx status passes and header names match in any case. The name value must match exactly,
// with no trimming. The pid must be plain decimal, with an optional "+" and leading zeros, and
// only its first header counts. "4294971538" is 2^32 + 4242 and must not wrap around to 4242.
TEST(BridgeIdentity, NeedsA2xxWithTheExactNameAndProcessId) {
    struct Case {
        const char* label;
        HttpResponse response;
        bool accepted;
    };
    const std::string name = "x-corvane-bridge";
    const std::string pid = "x-corvane-bridge-pid";
    const Case cases[] = {
        {"plain", answer(200, {{name, "Corvane.Bridge"}, {pid, "4242"}}), true},
        {"204", answer(204, {{name, "Corvane.Bridge"}, {pid, "4242"}}), true},
        {"header names in any case",
         answer(200, {{"X-Corvane-Bridge", "Corvane.Bridge"}, {"X-CORVANE-BRIDGE-PID", "4242"}}), true},
        {"leading plus", answer(200, {{name, "Corvane.Bridge"}, {pid, "+4242"}}), true},
        {"leading zero", answer(200, {{name, "Corvane.Bridge"}, {pid, "04242"}}), true},
        {"first value counts", answer(200, {{name, "Corvane.Bridge"}, {pid, "4242"}, {pid, "1"}}), true},
        {"503", answer(503, {{name, "Corvane.Bridge"}, {pid, "4242"}}), false},
        {"302", answer(302, {{name, "Corvane.Bridge"}, {pid, "4242"}}), false},
        {"name case", answer(200, {{name, "corvane.bridge"}, {pid, "4242"}}), false},
        {"name with space", answer(200, {{name, "Corvane.Bridge "}, {pid, "4242"}}), false},
        {"no name", answer(200, {{pid, "4242"}}), false},
        {"no pid", answer(200, {{name, "Corvane.Bridge"}}), false},
        {"other pid", answer(200, {{name, "Corvane.Bridge"}, {pid, "4243"}}), false},
        {"minus", answer(200, {{name, "Corvane.Bridge"}, {pid, "-4242"}}), false},
        {"trailing letter", answer(200, {{name, "Corvane.Bridge"}, {pid, "4242a"}}), false},
        {"decimal point", answer(200, {{name, "Corvane.Bridge"}, {pid, "4242.0"}}), false},
        {"space", answer(200, {{name, "Corvane.Bridge"}, {pid, " 4242"}}), false},
        {"plus alone", answer(200, {{name, "Corvane.Bridge"}, {pid, "+"}}), false},
        {"empty", answer(200, {{name, "Corvane.Bridge"}, {pid, ""}}), false},
        {"wraps past 32 bits", answer(200, {{name, "Corvane.Bridge"}, {pid, "4294971538"}}), false},
        {"first value wrong", answer(200, {{name, "Corvane.Bridge"}, {pid, "1"}, {pid, "4242"}}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verify_bridge_identity(c.response, 4242), c.accepted) << c.label;
    }
    // The largest 32-bit process id still matches, so the comparison covers the full unsigned
    // range.
    EXPECT_TRUE(
        verify_bridge_identity(answer(200, {{name, "Corvane.Bridge"}, {pid, "4294967295"}}), 4294967295u));
}

} // namespace
} // namespace norv
