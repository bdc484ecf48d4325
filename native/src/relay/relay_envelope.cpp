#include "relay/relay_envelope.hpp"

#include "auth/http_status.hpp"
#include "auth/json_fields.hpp"

namespace norv {

namespace {

Result<RelayUser> read_user(const Json& value) {
    auto reader = RecordReader::open(value, "struct RelayUser", {"id", "email", "email_verified", "created_at"}, 2);
    if (!reader) {
        return make_error(reader.error());
    }
    RelayUser user;
    auto id = reader->text("id");
    auto email = reader->text("email");
    auto verified = reader->boolean("email_verified", false);
    if (!id || !email || !verified) {
        return make_error(!id ? id.error() : !email ? email.error() : verified.error());
    }
    user.id = *id;
    user.email = *email;
    user.email_verified = *verified;
    if (const Json* created = reader->find("created_at")) {
        if (!created->is_string()) {
            return make_error("invalid type for `created_at` in struct RelayUser: " + describe_json_type(*created) +
                              ", expected a string");
        }
        user.created_at = created->get<std::string>();
    }
    return user;
}

Result<RelayRedeemValue> read_value(const Json& value) {
    auto reader = RecordReader::open(value, "struct RelayRedeemValue",
                                     {"access_token", "refresh_token", "expires_at", "user", "supabase_url",
                                      "supabase_publishable_key"},
                                     6);
    if (!reader) {
        return make_error(reader.error());
    }
    RelayRedeemValue out;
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
    const Json* user_json = reader->find("user");
    if (!user_json) {
        return make_error("missing field `user` in struct RelayRedeemValue");
    }
    auto user = read_user(*user_json);
    if (!user) {
        return make_error(user.error());
    }
    auto url = reader->text("supabase_url");
    if (!url) {
        return make_error(url.error());
    }
    auto key = reader->text("supabase_publishable_key");
    if (!key) {
        return make_error(key.error());
    }
    return RelayRedeemValue{*access, *refresh, *expires, *user, *url, *key};
}

Result<RelayApiError> read_error(const Json& value) {
    auto reader = RecordReader::open(value, "struct RelayApiError", {"code", "message"}, 2);
    if (!reader) {
        return make_error(reader.error());
    }
    auto code = reader->text("code");
    auto message = reader->text("message");
    if (!code || !message) {
        return make_error(!code ? code.error() : message.error());
    }
    return RelayApiError{*code, *message};
}

} // namespace

Result<RelayApiEnvelope> read_relay_envelope(std::string_view body) {
    auto parsed = parse_json_unique_keys(body);
    if (!parsed) {
        return make_error(parsed.error());
    }
    auto reader = RecordReader::open(*parsed, "struct RelayApiEnvelope", {"ok", "value", "error"}, 1);
    if (!reader) {
        return make_error(reader.error());
    }
    const Json* ok = reader->find("ok");
    if (!ok) {
        return make_error("missing field `ok` in struct RelayApiEnvelope");
    }
    if (!ok->is_boolean()) {
        return make_error("invalid type for `ok` in struct RelayApiEnvelope: " + describe_json_type(*ok) +
                          ", expected a boolean");
    }
    RelayApiEnvelope envelope;
    envelope.ok = ok->get<bool>();
    if (const Json* value = reader->find("value"); value && !value->is_null()) {
        auto read = read_value(*value);
        if (!read) {
            return make_error(read.error());
        }
        envelope.value = std::move(*read);
    }
    if (const Json* error = reader->find("error"); error && !error->is_null()) {
        auto read = read_error(*error);
        if (!read) {
            return make_error(read.error());
        }
        envelope.error = std::move(*read);
    }
    return envelope;
}

Result<OAuthTokens> tokens_from_redeem_answer(int status, std::string_view body) {
    auto envelope = read_relay_envelope(body);
    if (!envelope) {
        return make_error("redeem parse failed: error decoding response body: " + envelope.error());
    }
    if (!envelope->ok) {
        if (envelope->error) {
            return make_error(envelope->error->message);
        }
        return make_error("redeem returned status " + status_text(status));
    }
    if (!envelope->value) {
        return make_error("redeem response missing value");
    }
    const RelayRedeemValue& value = *envelope->value;
    return OAuthTokens{value.access_token,  value.refresh_token, value.expires_at,
                       value.user.email,    std::string("relay"), value.supabase_url,
                       value.supabase_publishable_key};
}

} // namespace norv
