/*
 * Checks how the Bridge's status and alert answers are turned into records. unwrap_bridge_body
 * accepts a bare value or a successful envelope and yields the Json inside. parse_norv_status and
 * health_colour then turn that Json into a status and a colour. read_norv_alerts takes the raw
 * text and a flag that is true when the body was cut at the read limit; it keeps each valid alert
 * and drops a bad one without failing the rest. With the flag set, it reads every complete alert
 * before the cut, and also the alert the cut runs through when that alert's id and severity are
 * whole.
 */
#include "health/bridge_body.hpp"
#include "health/norv_records.hpp"

#include "platform/http_client.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace norv {
namespace {

// A status in which every member is valid, with "healthy" and no recent alerts. Each case edits
// its own fresh copy, so one edit never leaks into the next.
Json good_status() {
    return Json{{"overallStatus", "healthy"}, {"activeInterfaces", 4},
                {"stoppedInterfaces", 1},     {"totalMessagesProcessed", 12345},
                {"totalErrors", 7},           {"errorRate", 2.46},
                {"recentAlerts", 0},          {"lastMessageAt", "2026-05-01T10:00:00Z"}};
}

// A valid alert with both optional texts present, so cases can remove them or set them to null.
// The id is a parameter so lists can tell their alerts apart.
Json good_alert(const std::string& id = "a1") {
    return Json{{"id", id},
                {"timestamp", "2026-05-01T10:00:00Z"},
                {"filePath", "C:\\feeds\\lab\\msg.hl7"},
                {"severity", "critical"},
                {"summary", "ADT feed rejected 3 messages"},
                {"errorCount", 3},
                {"warningCount", 0},
                {"messageType", "ADT^A01"},
                {"sendingApplication", "LAB"},
                {"details", {"PID-3 missing"}},
                {"acknowledged", false}};
}

struct StatusCase {
    const char* name;
    std::function<void(Json&)> edit;
    bool accepted;
};

// The bounds below show the ranges. activeInterfaces takes 2147483647 but not 2147483648, so it is
// a 32-bit count. totalMessagesProcessed takes 9223372036854775807, the 64-bit maximum. Integer
// members must be written without a fraction: 4.0 is refused even though its value is whole. Only
// errorRate may be written either way.
TEST(NorvStatusParse, AcceptsOnlyWellFormedStatuses) {
    const std::vector<StatusCase> cases = {
        {"complete", [](Json&) {}, true},
        {"extra members ignored",
         [](Json& j) {
             j["somethingElse"] = {1, 2};
         },
         true},
        {"lastMessageAt absent", [](Json& j) { j.erase("lastMessageAt"); }, true},
        {"lastMessageAt null", [](Json& j) { j["lastMessageAt"] = nullptr; }, true},
        {"errorRate written as an integer", [](Json& j) { j["errorRate"] = 0; }, true},
        {"negative recentAlerts", [](Json& j) { j["recentAlerts"] = -1; }, true},
        {"int32 upper bound", [](Json& j) { j["activeInterfaces"] = 2147483647; }, true},
        {"int64 upper bound", [](Json& j) { j["totalMessagesProcessed"] = 9223372036854775807LL; }, true},
        {"recentAlerts missing", [](Json& j) { j.erase("recentAlerts"); }, false},
        {"overallStatus missing", [](Json& j) { j.erase("overallStatus"); }, false},
        {"overallStatus null", [](Json& j) { j["overallStatus"] = nullptr; }, false},
        {"int32 overflow", [](Json& j) { j["activeInterfaces"] = 2147483648LL; }, false},
        {"int32 underflow", [](Json& j) { j["stoppedInterfaces"] = -2147483649LL; }, false},
        {"int64 overflow", [](Json& j) { j["totalErrors"] = 9223372036854775808ULL; }, false},
        {"integer with a fraction", [](Json& j) { j["activeInterfaces"] = 4.5; }, false},
        {"integer written as 4.0", [](Json& j) { j["recentAlerts"] = 4.0; }, false},
        {"integer as text", [](Json& j) { j["totalMessagesProcessed"] = "12345"; }, false},
        {"errorRate as text", [](Json& j) { j["errorRate"] = "2.46"; }, false},
        {"lastMessageAt a number", [](Json& j) { j["lastMessageAt"] = 5; }, false},
    };
    for (const auto& c : cases) {
        Json body = good_status();
        c.edit(body);
        auto parsed = parse_norv_status(body);
        // When a status is wrongly refused, the parser's error text is appended to the case name.
        EXPECT_EQ(parsed.has_value(), c.accepted) << c.name << (parsed ? "" : ": " + parsed.error());
    }
    // A value that is not an object, here an empty array, is never a status.
    EXPECT_FALSE(parse_norv_status(Json::array()));
}

TEST(NorvStatusParse, ReadsEveryMember) {
    auto status = parse_norv_status(good_status());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->overall_status, "healthy");
    EXPECT_EQ(status->active_interfaces, 4);
    EXPECT_EQ(status->stopped_interfaces, 1);
    EXPECT_EQ(status->total_messages_processed, 12345);
    EXPECT_EQ(status->total_errors, 7);
    EXPECT_DOUBLE_EQ(status->error_rate, 2.46);
    EXPECT_EQ(status->recent_alerts, 0);
    EXPECT_EQ(status->last_message_at, "2026-05-01T10:00:00Z");
    // Writing the record back out gives the Bridge's member names in this fixed order, which the
    // dump comparison depends on.
    EXPECT_EQ(
        norv_status_json(*status).dump(),
        R"({"overallStatus":"healthy","activeInterfaces":4,"stoppedInterfaces":1,"totalMessagesProcessed":12345,)"
        R"("totalErrors":7,"errorRate":2.46,"recentAlerts":0,"lastMessageAt":"2026-05-01T10:00:00Z"})");
}

// Collects alert ids in list order, so a comparison checks both which alerts were kept and their
// order.
std::vector<std::string> ids_of(const std::vector<NorvAlert>& alerts) {
    std::vector<std::string> ids;
    for (const auto& alert : alerts) {
        ids.push_back(alert.id);
    }
    return ids;
}

TEST(NorvAlertParse, AnAlertThatBreaksTheRulesIsLeftOutAlone) {
    const std::vector<StatusCase> cases = {
        {"complete", [](Json&) {}, true},
        {"optional texts absent", [](Json& j) { j.erase("messageType"), j.erase("sendingApplication"); },
         true},
        {"optional texts null",
         [](Json& j) { j["messageType"] = nullptr, j["sendingApplication"] = nullptr; }, true},
        {"empty details", [](Json& j) { j["details"] = Json::array(); }, true},
        {"id missing", [](Json& j) { j.erase("id"); }, false},
        {"filePath missing", [](Json& j) { j.erase("filePath"); }, false},
        {"details missing", [](Json& j) { j.erase("details"); }, false},
        {"details with a number",
         [](Json& j) {
             j["details"] = {"ok", 3};
         },
         false},
        {"acknowledged as text", [](Json& j) { j["acknowledged"] = "false"; }, false},
        {"errorCount too large", [](Json& j) { j["errorCount"] = 3000000000LL; }, false},
        {"sendingApplication a number", [](Json& j) { j["sendingApplication"] = 1; }, false},
        {"not an object", [](Json& j) { j = 7; }, false},
    };
    for (const auto& c : cases) {
        Json broken = good_alert("a2");
        c.edit(broken);
        // The edited alert sits between two good ones. A refused alert must remove only itself,
        // and the list must still parse with a1 and a3 around the gap.
        Json list = {good_alert("a1"), broken, good_alert("a3")};
        auto parsed = read_norv_alerts(list.dump(), false);
        ASSERT_TRUE(parsed) << c.name << ": " << parsed.error();
        const std::vector<std::string> expected =
            c.accepted ? std::vector<std::string>{"a1", "a2", "a3"} : std::vector<std::string>{"a1", "a3"};
        EXPECT_EQ(ids_of(*parsed), expected) << c.name;
    }
    // An empty list is a valid answer with no alerts. A single alert object outside a list is
    // refused as a whole.
    EXPECT_TRUE(read_norv_alerts("[]", false));
    EXPECT_FALSE(read_norv_alerts(good_alert().dump(), false));
}

TEST(BridgeBody, TakesTheBareRecordOrASuccessfulEnvelope) {
    struct Case {
        const char* body;
        std::optional<Json> expected;
    };
    // An envelope counts only when "success" is the boolean true and "data" is present. The string
    // "true", a missing data member, and success false (even with error details) all give no
    // value. The second case shows that the bytes before the array are skipped.
    const std::vector<Case> cases = {
        {R"([1,2])", Json{1, 2}},
        {"\xEF\xBB\xBF[1,2]", Json{1, 2}},
        {R"({"overallStatus":"healthy"})", Json{{"overallStatus", "healthy"}}},
        {R"({"success":true,"data":[1],"error":null})", Json{1}},
        {R"({"success":true,"data":{"a":1}})", Json{{"a", 1}}},
        {R"({"success":false,"data":null,"error":{"code":"X","message":"no"}})", std::nullopt},
        {R"({"success":"true","data":[1]})", std::nullopt},
        {R"({"success":true})", std::nullopt},
        {R"(not json)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto value = unwrap_bridge_body(c.body);
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.body;
        if (value) {
            EXPECT_EQ(*value, *c.expected) << c.body;
        }
    }
}

// What the page shows for text the JSON parser refuses: U+FFFD in its place.
constexpr const char* FFFD = "\xEF\xBF\xBD";

TEST(BridgeBody, ReadsTextTheParserRefusesAsReplacementCharacters) {
    struct Case {
        const char* name;
        std::string written;
        std::string read;
    };
    const std::string r = FFFD;
    const std::vector<Case> cases = {
        {"lone high surrogate", R"(Lone \ud800 surrogate)", "Lone " + r + " surrogate"},
        {"lone high surrogate in capitals", R"(\uDBFF!)", r + "!"},
        {"lone low surrogate", R"(a\udc00)", "a" + r},
        {"high surrogate at the end of the text", R"(x\ud83d)", "x" + r},
        {"a pair is one character", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        {"lone high before a pair", R"(\ud800\ud83d\ude00)", r + "\xF0\x9F\x98\x80"},
        {"two high surrogates", R"(\ud800\ud800)", r + r},
        {"low before high", R"(\udc00\ud800)", r + r},
        {"escaped backslash before u", R"(\\ud800)", "\\ud800"},
        {"escaped backslash, then a lone surrogate", R"(\\\ud800)", "\\" + r},
        {"other escapes kept", R"(\"\n\u0041\u00e9)", "\"\nA\xC3\xA9"},
        {"ill-formed UTF-8 byte", std::string("a\xFF") + "b", "a" + r + "b"},
        {"UTF-8 of a surrogate", "\xED\xA0\x80", r + r + r},
        {"a cut UTF-8 sequence", "\xE2\x82", r},
    };
    for (const auto& c : cases) {
        // The written text is pasted between quotes inside an envelope unchanged, so its
        // backslashes are JSON escapes and not C++ ones.
        const std::string body = R"({"success":true,"data":{"summary":")" + c.written + R"("}})";
        auto value = unwrap_bridge_body(body);
        ASSERT_TRUE(value) << c.name << ": " << value.error();
        EXPECT_EQ((*value)["summary"], c.read) << c.name;
    }
}

// A lone surrogate in the status word or in an alert summary only changes that character. The
// status still parses, and both alerts are kept in bare form, envelope form, and cut form.
TEST(BridgeBody, OneLoneSurrogateSpoilsNeitherTheStatusNorTheAlertList) {
    const std::string word = R"(healthy\ud800)";
    std::string status_text = good_status().dump();
    status_text.replace(status_text.find("healthy"), 7, word);
    auto status_body = unwrap_bridge_body(status_text);
    ASSERT_TRUE(status_body) << status_body.error();
    auto status = parse_norv_status(*status_body);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->overall_status, std::string("healthy") + FFFD);

    std::string lone = good_alert("lone").dump();
    lone.replace(lone.find("ADT feed"), 8, R"(Lone \ud800 surrogate)");
    const std::string list = "[" + lone + "," + good_alert("plain").dump() + "]";
    for (const std::string& body : {list, R"({"success":true,"data":)" + list + "}"}) {
        auto alerts = read_norv_alerts(body, false);
        ASSERT_TRUE(alerts) << alerts.error();
        EXPECT_EQ(ids_of(*alerts), (std::vector<std::string>{"lone", "plain"}));
        EXPECT_EQ(alerts->front().summary, std::string("Lone ") + FFFD + " surrogate rejected 3 messages");
    }
    // The same answer cut at the read limit, inside the last member of the second alert.
    auto cut = read_norv_alerts(list.substr(0, list.size() - 10), true);
    ASSERT_TRUE(cut) << cut.error();
    EXPECT_EQ(ids_of(*cut), (std::vector<std::string>{"lone", "plain"}));
    EXPECT_EQ(cut->front().summary, std::string("Lone ") + FFFD + " surrogate rejected 3 messages");
}

TEST(AlertListCut, KeepsTheCompleteAlertsBeforeTheCut) {
    const std::string a = good_alert("a").dump();
    const std::string b = good_alert("b").dump();
    // An alert whose texts hold the characters the scan must not take for structure.
    Json tricky = good_alert("c");
    // Quotes, braces, brackets, commas and a trailing backslash inside a string. The cut scan must
    // follow string and escape boundaries, or it would take these characters for the end of an
    // alert or of the list.
    tricky["summary"] = "a \"quoted\" }] , { [ summary \\";
    const std::string c = tricky.dump();
    struct Case {
        std::string body;
        std::vector<std::string> ids;
    };
    // Each case names the ids that must come back. Text after the last comma that holds only part
    // of an alert is dropped, as in the first case with 20 bytes of b. Whitespace and a trailing
    // comma do not matter. An alert missing only its closing brace is still read, and a lone "["
    // gives an empty list.
    const std::vector<Case> cases = {
        {"[" + a + "," + b.substr(0, 20), {"a"}},
        {"[" + a + ", \n " + b + "," + c.substr(0, c.size() - 1), {"a", "b", "c"}},
        {"[" + c + "," + a.substr(0, 1), {"c"}},
        {"[" + a + "," + b + "]", {"a", "b"}},
        {"[" + a + "," + b, {"a", "b"}},
        {"[" + a.substr(0, a.size() - 1), {"a"}},
        {"[", {}},
        {R"({"success":true,"data":[)" + a + "," + b.substr(0, 5), {"a"}},
        {R"({ "error" : null , "success" : true , "data" : [ )" + c + " , " + a + " ,", {"c", "a"}},
    };
    for (const auto& c : cases) {
        auto alerts = read_norv_alerts(c.body, true);
        ASSERT_TRUE(alerts) << c.body.substr(0, 80) << ": " << alerts.error();
        std::vector<std::string> ids;
        for (const auto& alert : *alerts) {
            ids.push_back(alert.id);
        }
        EXPECT_EQ(ids, c.ids) << c.body.substr(0, 80);
    }
    // The tricky summary, escapes included, survives the scan unchanged when its alert is complete
    // and the cut comes after the comma.
    EXPECT_EQ(read_norv_alerts("[" + c + ",", true)->front().summary, tricky["summary"]);
}

TEST(AlertListCut, LeavesOutWhatAWholeListLeavesOut) {
    Json broken = good_alert("b");
    broken.erase("acknowledged");
    const std::string a = good_alert("a").dump();
    const std::string c = good_alert("c").dump();
    struct Case {
        std::string body;
        std::vector<std::string> ids;
    };
    // The cut reader drops the same things a whole list drops: an alert missing "acknowledged",
    // and an entry that is a number rather than an object. The alerts around them are kept, and
    // the partial alert at the end is left out.
    const std::vector<Case> cases = {
        {"[" + a + "," + broken.dump() + "," + c + "," + a.substr(0, 9), {"a", "c"}},
        {"[1," + a + "," + a.substr(0, 9), {"a"}},
        {"[1," + a.substr(0, 9), {}},
    };
    for (const auto& c : cases) {
        auto alerts = read_norv_alerts(c.body, true);
        ASSERT_TRUE(alerts) << c.body.substr(0, 80) << ": " << alerts.error();
        EXPECT_EQ(ids_of(*alerts), c.ids) << c.body.substr(0, 80);
    }
}

TEST(AlertListCut, RefusesWhatAWholeListWouldRefuse) {
    const std::string a = good_alert("a").dump();
    // Each body is refused both cut and whole. The cases are: an unsuccessful envelope, an
    // envelope with no "success", a "data" that opens an object rather than a list, a cut before
    // "data" is reached, a bare string, and text between alerts that is not a comma.
    for (const std::string& body : std::vector<std::string>{
             R"({"success":false,"data":[)" + a + ",",
             R"({"data":[)" + a + ",",
             R"({"success":true,"data":{"id":)",
             R"({"success":true,"error":null,"da)",
             std::string(R"("text")"),
             "[" + a + " x " + a,
         }) {
        EXPECT_FALSE(read_norv_alerts(body, true)) << body.substr(0, 80);
        EXPECT_FALSE(read_norv_alerts(body, false)) << body.substr(0, 80);
    }
}

// `levels` arrays, one inside the other.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The record's JSON text with a member written as raw text (which a Json value cannot hold,
// such as 1e400), in place of the member of that name if it has one.
std::string with_member(Json record, const std::string& name, const std::string& raw) {
    // Worked example: for {"a":1,"b":2} with name "b" and raw 1e400, erasing b and dropping the
    // first brace leaves "a":1}. The result is {"b":1e400,"a":1}. When nothing else remains, rest
    // is just "}" and no comma is added.
    record.erase(name);
    const std::string rest = record.dump().substr(1);
    return "{\"" + name + "\":" + raw + (rest == "}" ? "" : ",") + rest;
}

TEST(BridgeReader, WhatOneAlertHoldsNeverKeepsAnotherFromBeingRead) {
    const Json h = good_alert("h");
    struct Case {
        const char* name;
        std::string hostile;
        bool read;
    };
    // Content the reader ignores cannot cost an alert: an out-of-range number, nesting 600 deep,
    // or even a member that is not JSON. The same content in a member the alert needs (errorCount,
    // summary, details) drops only that alert. An alert that is itself deep nesting or not JSON is
    // dropped too, never the list.
    const std::vector<Case> cases = {
        {"a number past a double's range", with_member(h, "score", "1e400"), true},
        {"a negative number past a double's range", with_member(h, "score", "-1e400"), true},
        {"such a number deep in an ignored member", with_member(h, "extra", R"({"x":[1,1.5E+999]})"), true},
        {"an ignored member nested 600 deep", with_member(h, "extra", nested(600)), true},
        {"an ignored member that is not JSON", with_member(h, "extra", "tru"), true},
        {"the error count past a double's range", with_member(h, "errorCount", "1e400"), false},
        {"the summary past a double's range", with_member(h, "summary", "-1e400"), false},
        {"details holding such a number", with_member(h, "details", R"(["x",1e400])"), false},
        {"details nested 600 deep", with_member(h, "details", "[" + nested(599) + "]"), false},
        {"the alert itself nested 600 deep", nested(600), false},
        {"an alert that is not JSON", "{id}", false},
    };
    const std::string a1 = good_alert("a1").dump();
    const std::string a3 = good_alert("a3").dump();
    for (const auto& c : cases) {
        const std::string list = "[" + a1 + "," + c.hostile + "," + a3 + "]";
        // Each list is read bare and inside an envelope whose "error" member follows the data, so
        // both forms must skip the hostile alert the same way.
        for (const std::string& body : {list, R"({"success":true,"data":)" + list + R"(,"error":null})"}) {
            auto alerts = read_norv_alerts(body, false);
            ASSERT_TRUE(alerts) << c.name << ": " << alerts.error();
            const std::vector<std::string> expected =
                c.read ? std::vector<std::string>{"a1", "h", "a3"} : std::vector<std::string>{"a1", "a3"};
            EXPECT_EQ(ids_of(*alerts), expected) << c.name << " in " << body.substr(0, 20);
            if (c.read) {
                // A kept hostile alert must still carry its own summary, which shows its members
                // were read correctly past the strange member.
                EXPECT_EQ(alerts->at(1).summary, "ADT feed rejected 3 messages") << c.name;
            }
        }
    }
    // An envelope whose "success" comes after its "data" is read as well.
    auto late = read_norv_alerts(
        R"({"data":[)" + a1 + "," + with_member(h, "score", "1e400") + R"(],"success":true})", false);
    ASSERT_TRUE(late) << late.error();
    EXPECT_EQ(ids_of(*late), (std::vector<std::string>{"a1", "h"}));
}

TEST(BridgeReader, AStatusWithANumberPastADoublesRangeIsStillRead) {
    const Json s = good_status();
    struct Case {
        const char* name;
        std::string body;
        std::optional<double> error_rate;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Only errorRate takes a floating value, so 1e400 and -1e400 become plus and minus infinity
    // and the status is still read. The same number in an integer member refuses the whole status.
    // Whatever the ignored members hold, a healthy word with no alerts stays Green.
    const std::vector<Case> cases = {
        {"an ignored member", with_member(s, "score", "1e400"), 2.46},
        {"an ignored member nested 600 deep", with_member(s, "extra", nested(600)), 2.46},
        {"the error rate", with_member(s, "errorRate", "1e400"), inf},
        {"the error rate, negative", with_member(s, "errorRate", "-1e400"), -inf},
        // Integer members stay integers within their range, as they always were.
        {"an integer member", with_member(s, "activeInterfaces", "1e400"), std::nullopt},
        {"the alert count", with_member(s, "recentAlerts", "-1e400"), std::nullopt},
    };
    for (const auto& c : cases) {
        for (const std::string& body : {c.body, R"({"success":true,"data":)" + c.body + "}"}) {
            auto value = unwrap_bridge_body(body);
            ASSERT_TRUE(value) << c.name << ": " << value.error();
            auto status = parse_norv_status(*value);
            ASSERT_EQ(status.has_value(), c.error_rate.has_value()) << c.name;
            if (status) {
                EXPECT_EQ(status->error_rate, *c.error_rate) << c.name;
                EXPECT_EQ(health_colour(*status), HealthState::Green) << c.name;
            }
        }
    }
}

TEST(AlertListCut, AnAlertTheCutGoesThroughIsStillReadFromWhatWasRead) {
    // Members in the order the Bridge writes them.
    const auto alert_text = [](const std::string& id, const std::string& summary_text) {
        return R"({"id":")" + id +
               R"(","timestamp":"2026-05-01T10:00:00Z","filePath":"C:\\feeds\\lab.hl7","severity":"Critical",)"
               R"("summary":")" +
               summary_text +
               R"(","errorCount":3,"warningCount":0,"sendingApplication":"LAB","details":["PID-3 missing",)"
               R"("PV1 missing"],"acknowledged":false})";
    };
    const std::string euro = "\xE2\x82\xAC";
    const std::string face = "\xF0\x9F\x98\x80";
    const std::string mark = "\xE2\x80\xA6";
    struct Case {
        const char* name;
        std::string summary_text;
        // Where the cut falls: after this text, the first time it is found in the second alert.
        std::string cut_after;
        std::optional<std::string> summary;
    };
    // Where the cut falls decides the summary. A cut inside the summary, even inside a character,
    // an escape or a surrogate pair, keeps what reads as whole and adds the mark. A cut before the
    // summary leaves only the mark. A cut after it keeps the summary whole, even with details and
    // acknowledged unread. A cut inside the id or the severity drops the alert.
    const std::vector<Case> cases = {
        {"inside the summary", "Lab feed down", "Lab feed", "Lab feed" + mark},
        {"inside a character", euro + euro + euro, euro + "\xE2\x82", euro + mark},
        {"inside an escape", R"(ab\ncd)", R"(ab\)", "ab" + mark},
        {"inside a surrogate pair", R"(\ud83d\ude00\ud83d\ude00)", R"(\ud83d\ude00\ud83d\ude)", face + mark},
        {"after the first half of a pair", R"(\ud83d\ude00\ud83d\ude00)", R"(\ud83d\ude00\ud83d)",
         face + mark},
        {"before the summary", "whole", R"("severity":"Critical",)", mark},
        {"inside the details", "whole", R"(["PID-3 mi)", "whole"},
        {"before the last brace", "whole", R"("acknowledged":false)", "whole"},
        {"inside the id", "whole", R"({"id":"c)", std::nullopt},
        {"inside the severity", "whole", R"("severity":"Crit)", std::nullopt},
    };
    const std::string first = alert_text("a", "first");
    for (const auto& c : cases) {
        const std::string second = alert_text("cut", c.summary_text);
        const std::string whole = R"({"success":true,"data":[)" + first + "," + second + "]}";
        // Searching from six bytes before "cut" starts at the second alert's opening {"id": text.
        // This way cut_after texts such as {"id":"c or the severity member match the second alert
        // and never the first.
        const std::size_t at = whole.find(c.cut_after, whole.find(R"("cut")") - 6);
        ASSERT_NE(at, std::string::npos) << c.name;
        auto alerts = read_norv_alerts(whole.substr(0, at + c.cut_after.size()), true);
        ASSERT_TRUE(alerts) << c.name << ": " << alerts.error();
        // The first, complete alert must always come back whole, whether or not the cut alert is
        // kept.
        ASSERT_EQ(alerts->size(), c.summary ? 2u : 1u) << c.name;
        EXPECT_EQ(alerts->front().summary, "first") << c.name;
        if (c.summary) {
            const NorvAlert& cut = alerts->back();
            EXPECT_EQ(cut.id, "cut") << c.name;
            EXPECT_EQ(cut.severity, "Critical") << c.name;
            EXPECT_EQ(cut.summary, *c.summary) << c.name;
        }
    }
}

TEST(AlertListCut, AnAlertLargerThanTheReadLimitIsReadAsFarAsItGoes) {
    Json huge = good_alert("huge");
    // A 10 MiB summary, so the body is cut at DEFAULT_HTTP_BODY_CAP inside the first alert, and
    // the older alert is never reached.
    huge["summary"] = std::string(std::size_t(10) << 20, 's');
    const std::string body = "[" + huge.dump() + "," + good_alert("older").dump() + "]";
    auto alerts = read_norv_alerts(body.substr(0, DEFAULT_HTTP_BODY_CAP), true);
    ASSERT_TRUE(alerts) << alerts.error();
    ASSERT_EQ(ids_of(*alerts), std::vector<std::string>{"huge"});
    const std::string& summary = alerts->front().summary;
    // What was read of the summary is kept past 3 MiB and ends in its own character followed by
    // the mark. The alert's other members are still read, as severity and sending_application
    // show.
    EXPECT_GT(summary.size(), std::size_t(3) << 20);
    EXPECT_TRUE(summary.ends_with("s\xE2\x80\xA6"));
    EXPECT_EQ(alerts->front().severity, "critical");
    EXPECT_EQ(alerts->front().sending_application, "LAB");
}

TEST(HealthColour, FollowsTheStatusWordAndAlertCount) {
    struct Case {
        const char* word;
        int recent_alerts;
        HealthState colour;
    };
    // Only the exact lowercase words are matched; a change of case or an empty word is Gray.
    // "healthy" turns Yellow when recent alerts are above zero, so a negative count stays Green,
    // while "degraded" and "critical" ignore the count.
    const std::vector<Case> cases = {
        {"healthy", 0, HealthState::Green},  {"healthy", -1, HealthState::Green},
        {"healthy", 1, HealthState::Yellow}, {"degraded", 0, HealthState::Yellow},
        {"critical", 0, HealthState::Red},   {"Healthy", 0, HealthState::Gray},
        {"CRITICAL", 5, HealthState::Gray},  {"", 0, HealthState::Gray},
        {"unknown", 0, HealthState::Gray},
    };
    for (const auto& c : cases) {
        NorvStatus status;
        status.overall_status = c.word;
        status.recent_alerts = c.recent_alerts;
        EXPECT_EQ(health_colour(status), c.colour) << c.word << " " << c.recent_alerts;
    }
}

TEST(MonitorAddresses, DropTrailingSlashesOfTheBase) {
    EXPECT_EQ(norv_status_url("http://localhost:5100"), "http://localhost:5100/api/norv/status");
    EXPECT_EQ(norv_status_url("http://localhost:5300/"), "http://localhost:5300/api/norv/status");
    // Every trailing slash of the base is dropped before the path is added, so two slashes give
    // the same address as none.
    EXPECT_EQ(norv_alerts_url("http://127.0.0.1:5300//"),
              "http://127.0.0.1:5300/api/norv/alerts?sinceHours=1");
}

} // namespace
} // namespace norv
