/*
 * Test doubles for the sign-in code: an in-memory credential store, helpers that build unsigned
 * JWT text, and a SignInApp that plugs the store and a scripted HTTP client into a test app's
 * platform. Tests seed and inspect one fixed service and user pair through put() and secret().
 * They drive failures through the store's flags and read back the names of the events the app
 * emitted.
 */
#pragma once

#include "unit/fakes/scripted_http_client.hpp"

#include "platform/credential_store.hpp"
#include "platform/http_client.hpp"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace norv::testing {

// The credential store in memory, for the sign-in logic; the real store is exercised by the
// integration tests against the Secret Service.
class MemoryCredentialStore : public CredentialStore {
public:
    // A missing pair yields an empty optional, not an error. When fail_reads is set, every read
    // fails before the map is looked at.
    Result<std::optional<std::string>> read(const std::string& service, const std::string& user) override {
        std::lock_guard lock(m_mutex);
        if (fail_reads) {
            return make_error("access denied");
        }
        auto found = m_items.find({service, user});
        return found == m_items.end() ? std::optional<std::string>()
                                      : std::optional<std::string>(found->second);
    }
    // Overwrites any earlier secret for the same service and user. When fail_writes is set, it
    // returns the error without storing anything.
    Result<void> write(const std::string& service, const std::string& user,
                       const std::string& secret) override {
        std::lock_guard lock(m_mutex);
        if (fail_writes) {
            return make_error("access denied");
        }
        m_items[{service, user}] = secret;
        return ok();
    }
    // Ignores both fail flags and succeeds even when nothing was stored.
    Result<void> remove(const std::string& service, const std::string& user) override {
        std::lock_guard lock(m_mutex);
        m_items.erase({service, user});
        return ok();
    }

    // secret() and put() bypass the fail flags, so a test can seed or check the token record even
    // while reads or writes are made to fail.
    std::optional<std::string> secret() const {
        std::lock_guard lock(m_mutex);
        auto found = m_items.find({"health.corvane.norv", "oauth_tokens"});
        return found == m_items.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void put(const std::string& secret) {
        std::lock_guard lock(m_mutex);
        m_items[{"health.corvane.norv", "oauth_tokens"}] = secret;
    }

    // Set one of these to make the next calls of read or write return an "access denied" error.
    bool fail_reads = false;
    bool fail_writes = false;

private:
    // Mutable so the const secret() can lock it.
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_items;
};

} // namespace norv::testing

#include "core/codec.hpp"
#include "unit/test_app.hpp"

namespace norv::testing {

// The fixture's system clock, in Unix seconds.
inline constexpr std::int64_t TEST_NOW = 1'800'000'000;

// Standard base64 is switched to the URL-safe alphabet and its padding is dropped, e.g. "a"
// encodes to "YQ==" and comes back as "YQ".
inline std::string base64url(std::string_view bytes) {
    std::string text = base64_encode(bytes);
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    return text;
}

// An unsigned JWT carrying the given claims.
inline std::string jwt_with_claims(std::string_view claims_json) {
    // Only the header and the claims are real encodings; the third part is a fixed placeholder, so
    // only code that never checks the signature accepts the token.
    return base64url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64url(claims_json) + ".c2ln";
}

// An application whose credential store and HTTP client are the fakes above.
struct SignInApp {
    MemoryCredentialStore store;
    ScriptedHttpClient http;
    TestApp t;

    // The members are declared before t, so t and its app are destroyed first and never hold
    // pointers to fakes that are already gone.
    SignInApp() {
        t.app->platform().credentials = &store;
        t.app->platform().http = &http;
    }
    App& app() { return *t.app; }
    // Keeps only the event names, in emission order, so tests can compare whole sequences.
    std::vector<std::string> event_names() const {
        std::vector<std::string> names;
        for (const auto& e : t.fixture.events.emitted()) {
            names.push_back(e.event);
        }
        return names;
    }
};

} // namespace norv::testing
