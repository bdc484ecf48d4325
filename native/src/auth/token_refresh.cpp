/*
 * Renews a stored token record at the provider's token endpoint. resolve_refresh_config picks the
 * address and key. refresh_tokens checks the key and the HTTP client, posts the refresh token, and
 * reads the new tokens and lifetime from the answer. It then saves a record that carries over the
 * email and provider and stores the resolved address and key. The sign-out ticket is checked
 * before and after saving, so a sign-out during renewal leaves nothing stored.
 */
#include "auth/token_refresh.hpp"

#include "auth/http_status.hpp"
#include "auth/json_fields.hpp"
#include "auth/token_store.hpp"
#include "session/session.hpp"
#include "session/unix_time.hpp"

#include <limits>

namespace norv {

namespace {

// An empty string counts as absent, so an empty record value falls back to the environment.
std::optional<std::string> non_empty(const std::optional<std::string>& value) {
    return value && !value->empty() ? value : std::nullopt;
}

std::optional<std::string> env_value(const Environment* env, const char* name) {
    return env ? env->get(name) : std::nullopt;
}

// Bytes a header value may not carry; checked before sending so a bad key cannot add
// lines to the request.
bool is_valid_header_value(const std::string& value) {
    for (unsigned char c : value) {
        // Control bytes other than tab, and DEL, are refused; CR and LF are among them, and these
        // are the bytes that could split a header.
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            return false;
        }
    }
    return true;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // The sum clamps instead of wrapping: an overflow caused by a positive lifetime gives the
        // maximum, and one caused by a negative lifetime gives the minimum.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace

std::optional<RefreshConfig> resolve_refresh_config(const OAuthTokens& record, const Environment* env) {
    auto base = non_empty(record.supabase_url);
    if (!base) {
        base = env_value(env, "NEXT_PUBLIC_SUPABASE_URL");
    }
    auto key = non_empty(record.supabase_publishable_key);
    // The publishable key variable is tried before the anon key. Environment values are used as
    // they come, even when empty.
    if (!key) {
        key = env_value(env, "NEXT_PUBLIC_SUPABASE_PUBLISHABLE_KEY");
    }
    if (!key) {
        key = env_value(env, "NEXT_PUBLIC_SUPABASE_ANON_KEY");
    }
    // Address and key resolve independently, so the record's address may pair with the
    // environment's key.
    if (!base || !key) {
        return std::nullopt;
    }
    return RefreshConfig{*base, *key};
}

std::int64_t expires_in_from(const Json& answer) {
    if (!answer.is_object()) {
        return DEFAULT_TOKEN_LIFETIME_SECONDS;
    }
    auto found = answer.find("expires_in");
    if (found == answer.end()) {
        return DEFAULT_TOKEN_LIFETIME_SECONDS;
    }
    // A float or an out-of-range value also falls back; for example, 3600.5 or 2^63 both give
    // 3600.
    return json_to_int64(*found).value_or(DEFAULT_TOKEN_LIFETIME_SECONDS);
}

Result<OAuthTokens> refresh_tokens(App& app, const OAuthTokens& record, std::uint64_t ticket) {
    auto config = resolve_refresh_config(record, app.platform().env);
    if (!config) {
        return make_error("Auth refresh configuration missing; sign in again");
    }
    if (!is_valid_header_value(config->api_key)) {
        return make_error("Refresh request failed: invalid HTTP header value for apikey");
    }
    if (!app.platform().http) {
        return make_error("Refresh request failed: no HTTP client is available");
    }
    HttpRequest request;
    request.method = "POST";
    request.url = config->base_url + TOKEN_ENDPOINT_PATH;
    request.headers = {{"apikey", config->api_key}, {"content-type", "application/json"}};
    OrderedJson body = OrderedJson::object();
    body["refresh_token"] = record.refresh_token;
    request.body = to_json_text(body);
    request.timeout = REFRESH_TIMEOUT;

    auto response = app.platform().http->send(request);
    if (!response) {
        return make_error("Refresh request failed: " + response.error());
    }
    // Any status outside 200 to 299 fails with the standard phrase; for example, 401 reads
    // "Refresh returned status 401 Unauthorized".
    if (response->status < 200 || response->status > 299) {
        return make_error("Refresh returned status " + status_text(response->status));
    }
    auto answer = parse_json(response->body);
    if (!answer) {
        return make_error("Failed to parse refresh response: error decoding response body: " +
                          answer.error());
    }
    // find is called only on an object. For any other JSON answer the iterator is end, and the
    // check below reports a missing access_token.
    auto access = answer->is_object() ? answer->find("access_token") : answer->end();
    if (!answer->is_object() || access == answer->end() || !access->is_string()) {
        return make_error("No access_token in refresh response");
    }
    auto refresh = answer->find("refresh_token");
    if (refresh == answer->end() || !refresh->is_string()) {
        return make_error("No refresh_token in refresh response");
    }
    std::int64_t expires_in = expires_in_from(*answer);

    OAuthTokens renewed;
    renewed.access_token = access->get<std::string>();
    renewed.refresh_token = refresh->get<std::string>();
    // Expiry counts from the local clock when the answer arrives; for example, a clock at 1000 and
    // an expires_in of 3600 give 4600.
    renewed.expires_at = saturating_add(unix_now(*app.platform().clock), expires_in);
    renewed.user_email = record.user_email;
    renewed.provider = record.provider;
    // The resolved address and key are stored, so a record that relied on the environment still
    // renews if the environment later lacks them.
    renewed.supabase_url = config->base_url;
    renewed.supabase_publishable_key = config->api_key;

    // A sign-out during the request drops the answer before anything is written.
    if (signed_out_since(app, ticket)) {
        return make_error("Signed out while the renewal was under way");
    }
    auto saved = save_tokens(app.platform().credentials, renewed);
    if (!saved) {
        return make_error("Failed to store refreshed tokens: " + describe_keychain_error(saved.error()));
    }
    // A sign-out between the first check and the save would otherwise leave the saved record in
    // place, and the start-up check would restore the session from it; deleting the record undoes
    // that save.
    if (signed_out_since(app, ticket)) {
        (void)delete_tokens(app.platform().credentials);
        return make_error("Signed out while the renewal was under way");
    }
    return renewed;
}

} // namespace norv
