/*
 * Writes and reads the stored token record. Writing fixes the member order and writes absent
 * optionals as null. Reading refuses duplicate keys, then reads the three token members followed
 * by the four optional ones through read_record.
 */
#include "auth/oauth_tokens.hpp"

#include "core/json.hpp"

namespace norv {

namespace {

OrderedJson optional_json(const std::optional<std::string>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

} // namespace

std::string write_tokens_json(const OAuthTokens& tokens) {
    OrderedJson out = OrderedJson::object();
    out["access_token"] = tokens.access_token;
    out["refresh_token"] = tokens.refresh_token;
    out["expires_at"] = tokens.expires_at;
    out["user_email"] = optional_json(tokens.user_email);
    out["provider"] = optional_json(tokens.provider);
    out["supabase_url"] = optional_json(tokens.supabase_url);
    out["supabase_publishable_key"] = optional_json(tokens.supabase_publishable_key);
    return to_json_text(out);
}

Result<OAuthTokens> read_tokens_json(std::string_view text) {
    auto parsed = parse_json_unique_keys(text);
    if (!parsed) {
        return make_error(parsed.error());
    }
    // The first three members are required, so the count passed below is 3. The four optional
    // members appended after them may be null, left out of an object, or cut off the end of an
    // array.
    auto members = token_record_members<OAuthTokens>();
    members.insert(members.end(), {{"user_email", &OAuthTokens::user_email},
                                   {"provider", &OAuthTokens::provider},
                                   {"supabase_url", &OAuthTokens::supabase_url},
                                   {"supabase_publishable_key", &OAuthTokens::supabase_publishable_key}});
    return read_record(*parsed, "struct OAuthTokens", members, 3);
}

// Only an absent provider reads as relay; an empty string is kept as it is.
std::string provider_or_relay(const std::optional<std::string>& provider) {
    return provider.value_or("relay");
}

} // namespace norv
