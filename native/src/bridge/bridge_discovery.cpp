/*
 * Adopts a Bridge that already runs as a service. It reads the small JSON record the service
 * publishes under the profile folder and checks the record's schema, process id and loopback
 * address. It then probes the health address and compares the reply's identity headers with the
 * recorded process id. Only when all of these pass and the start run is still current does it
 * record a Service connection and set the status to Healthy; any step that fails returns false.
 */
#include "bridge/bridge_discovery.hpp"

#include "commands/diagnostics_log.hpp"
#include "platform/bounded_file.hpp"

#include "app/app.hpp"
#include "bridge/bridge_state.hpp"
#include "core/json.hpp"
#include "core/url.hpp"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

namespace norv {

namespace {

// A JSON integer (never a fraction or exponent form) within [0, max].
Result<std::uint64_t> unsigned_member(const Json& record, const char* name, std::uint64_t max) {
    auto found = record.find(name);
    if (found == record.end()) {
        return make_error(std::string("missing member \"") + name + "\"");
    }
    // An unsigned number within the cap is accepted as it is: for schemaVersion, with a cap of
    // 255, 1 passes and 256 falls through to the error.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= max) {
        return found->get<std::uint64_t>();
    }
    // A signed integer is accepted only when it equals zero, so every negative value is refused;
    // fractions fail both checks.
    if (found->is_number_integer() && !found->is_number_unsigned() && found->get<std::int64_t>() == 0) {
        return std::uint64_t{0};
    }
    return make_error(std::string("member \"") + name + "\" is not an integer from 0 to " +
                      std::to_string(max));
}

bool is_header_text(const std::string& value) {
    for (unsigned char c : value) {
        // Only tab and visible ASCII are allowed; control bytes and any byte above 0x7E, including
        // UTF-8 sequences, make the value unacceptable.
        if (c != '\t' && (c < 0x20 || c > 0x7E)) {
            return false;
        }
    }
    return true;
}

// An optional "+" and one or more decimal digits, at most 4294967295.
std::optional<std::uint32_t> parse_pid(const std::string& text) {
    std::size_t at = (!text.empty() && text[0] == '+') ? 1 : 0;
    if (at == text.size()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return std::nullopt;
        }
        value = value * 10 + std::uint64_t(text[at] - '0');
        // The bound is checked after every digit, so the 64-bit accumulator can never overflow:
        // 4294967295 passes, and 4294967296 fails at its last digit.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
    // A failed bounded read counts as a missing record.
    auto file = read_bounded_file(path, DISCOVERY_RECORD_CAP);
    if (!file.read()) {
        return std::nullopt;
    }
    return std::move(file.text);
}

} // namespace

std::filesystem::path bridge_discovery_path(const Paths* paths) {
    return corvane_dir(paths) / "bridge" / "active.json";
}

Result<LocalBridgeDiscovery> parse_bridge_discovery(std::string_view text) {
    // The record refuses a member given twice; what an ignored member holds is not checked.
    auto parsed = parse_json_unique_keys(text, UniqueKeys::TopLevel);
    if (!parsed) {
        return make_error(parsed.error());
    }
    const Json& record = *parsed;
    if (!record.is_object()) {
        return make_error("the record is not an object");
    }
    auto schema = unsigned_member(record, "schemaVersion", std::numeric_limits<std::uint8_t>::max());
    if (!schema) {
        return make_error(schema.error());
    }
    auto pid = unsigned_member(record, "processId", std::numeric_limits<std::uint32_t>::max());
    if (!pid) {
        return make_error(pid.error());
    }
    auto base = record.find("apiBase");
    if (base == record.end() || !base->is_string()) {
        return make_error("member \"apiBase\" is not a string");
    }
    return LocalBridgeDiscovery{static_cast<std::uint8_t>(*schema), static_cast<std::uint32_t>(*pid),
                                base->get<std::string>()};
}

bool is_loopback_api_base(std::string_view text) {
    auto url = parse_url(text);
    if (!url) {
        return false;
    }
    const std::string host = url->hostname();
    const std::string path = url->pathname();
    return url->scheme() == "http" && !url->includes_credentials() &&
           (host == "127.0.0.1" || host == "localhost") && url->port_number().has_value() &&
           (path.empty() || path == "/") && !url->query().has_value() && !url->fragment().has_value();
}

std::string bridge_probe_url(std::string_view api_base) {
    while (!api_base.empty() && api_base.back() == '/') {
        api_base.remove_suffix(1);
    }
    return std::string(api_base) + "/api/health";
}

bool verify_bridge_identity(const HttpResponse& response, std::uint32_t expected_pid) {
    if (response.status < 200 || response.status > 299) {
        return false;
    }
    const std::string* name = response.header("x-corvane-bridge");
    if (!name || name->empty() || !is_header_text(*name) || *name != "Corvane.Bridge") {
        return false;
    }
    // The pid header gets the same checks, then goes through parse_pid, so "+1234" matches process
    // 1234 while " 1234" or "12a" does not.
    const std::string* pid_text = response.header("x-corvane-bridge-pid");
    if (!pid_text || pid_text->empty() || !is_header_text(*pid_text)) {
        return false;
    }
    auto pid = parse_pid(*pid_text);
    return pid && *pid == expected_pid;
}

bool find_service_bridge(App& app, std::uint64_t run, std::chrono::milliseconds probe_timeout) {
    auto text = read_whole_file(bridge_discovery_path(app.platform().paths));
    if (!text) {
        return false;
    }
    auto record = parse_bridge_discovery(*text);
    // Only schema version 1 is understood; a record of any other version is skipped as if it were
    // missing.
    if (!record || record->schema_version != 1 || !is_loopback_api_base(record->api_base)) {
        return false;
    }
    HttpClient* http = app.platform().http;
    if (!http) {
        return false;
    }
    HttpRequest probe;
    probe.url = bridge_probe_url(record->api_base);
    probe.timeout = probe_timeout;
    auto response = http->send(probe);
    if (!response || !verify_bridge_identity(*response, record->process_id)) {
        return false;
    }

    auto& state = app.state<BridgeState>();
    // The run is checked again after the probe, which can take up to the time-out, because a retry
    // or a stop may have superseded it meanwhile.
    if (!state.runs.is_current(run)) {
        return false;
    }
    state.connection.set(BridgeConnection{BridgeMode::Service, record->api_base});
    // "bridge-ready" is sent only when set_status_if_current accepts the change; true is returned
    // either way once the run passed the check above.
    if (set_status_if_current(state, run, BridgeHealthy{})) {
        // No page listens to this event yet; the page asks for the connection instead.
        app.emit("bridge-ready", nullptr);
    }
    return true;
}

} // namespace norv
