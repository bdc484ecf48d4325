#include "auth/oauth_tokens.hpp"

#include "auth/json_fields.hpp"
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
    auto reader = RecordReader::open(*parsed, "struct OAuthTokens",
                                     {"access_token", "refresh_token", "expires_at", "user_email", "provider",
                                      "supabase_url", "supabase_publishable_key"},
                                     3);
    if (!reader) {
        return make_error(reader.error());
    }
    auto access = reader->text("access_token");
    if (!access) {
        return make_error(access.error());
    }
    auto refresh = reader->text("refresh_token");
    if (!refresh) {
        return make_error(refresh.error());
    }
    auto expires = reader->integer("expires_at");
    if (!expires) {
        return make_error(expires.error());
    }
    OAuthTokens tokens{*access, *refresh, *expires, {}, {}, {}, {}};
    struct Optional {
        const char* name;
        std::optional<std::string>* field;
    };
    for (auto [name, field] : {Optional{"user_email", &tokens.user_email}, Optional{"provider", &tokens.provider},
                               Optional{"supabase_url", &tokens.supabase_url},
                               Optional{"supabase_publishable_key", &tokens.supabase_publishable_key}}) {
        auto value = reader->optional_text(name);
        if (!value) {
            return make_error(value.error());
        }
        *field = *value;
    }
    return tokens;
}

std::string provider_or_relay(const std::optional<std::string>& provider) { return provider.value_or("relay"); }

} // namespace norv
