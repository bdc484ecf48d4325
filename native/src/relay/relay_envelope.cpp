/*
 * Decodes the account service's answer to a redeem request. The body is parsed with duplicate keys
 * rejected, then read through RecordReader tables that map each field name to a struct member or
 * to a custom fill. read_relay_envelope checks `ok` and reads the optional `value` and `error`.
 * tokens_from_redeem_answer then turns the envelope into OAuthTokens or into the failure text
 * shown to the user.
 */
#include "relay/relay_envelope.hpp"

#include "auth/http_status.hpp"
#include "auth/json_fields.hpp"
#include "auth/oauth_tokens.hpp"

namespace norv {

namespace {

Result<RelayUser> read_user(const Json& value) {
    using Member = RecordMember<RelayUser>;
    // Static, so the table is built once, on the first call.
    static const std::vector<Member> members = {
        {"id", &RelayUser::id},
        {"email", &RelayUser::email},
        {"email_verified", Member::Fill([](const RecordReader& reader, RelayUser& out) -> Result<void> {
             // A value of the wrong type fails with the reader's own message, passed on unchanged.
             auto verified = reader.boolean("email_verified", false);
             if (!verified) {
                 return make_error(verified.error());
             }
             out.email_verified = *verified;
             return ok();
         })},
        // Optional, but never null.
        {"created_at", Member::Fill([](const RecordReader& reader, RelayUser& out) -> Result<void> {
             // A missing `created_at` leaves the string empty; a present value must be a string,
             // so null is rejected too.
             if (const Json* created = reader.find("created_at")) {
                 if (!created->is_string()) {
                     return make_error("invalid type for `created_at` in struct RelayUser: " +
                                       describe_json_type(*created) + ", expected a string");
                 }
                 out.created_at = created->get<std::string>();
             }
             return ok();
         })},
    };
    return read_record(value, "struct RelayUser", members, 2);
}

Result<RelayRedeemValue> read_value(const Json& value) {
    using Member = RecordMember<RelayRedeemValue>;
    // An immediately invoked lambda builds the table once: the members shared by token records,
    // followed by the user and the two service settings.
    static const std::vector<Member> members = [] {
        auto table = token_record_members<RelayRedeemValue>();
        table.insert(
            table.end(),
            {{"user", Member::Fill([](const RecordReader& reader, RelayRedeemValue& out) -> Result<void> {
                  const Json* user = reader.find("user");
                  // `user` is required, unlike `created_at` inside it.
                  if (!user) {
                      return make_error("missing field `user` in struct RelayRedeemValue");
                  }
                  auto read = read_user(*user);
                  if (!read) {
                      // Errors from the nested record are passed up as they are, without a prefix.
                      return make_error(read.error());
                  }
                  out.user = std::move(*read);
                  return ok();
              })},
             {"supabase_url", &RelayRedeemValue::supabase_url},
             {"supabase_publishable_key", &RelayRedeemValue::supabase_publishable_key}});
        return table;
    }();
    return read_record(value, "struct RelayRedeemValue", members, 6);
}

Result<RelayApiError> read_error(const Json& value) {
    static const std::vector<RecordMember<RelayApiError>> members = {{"code", &RelayApiError::code},
                                                                     {"message", &RelayApiError::message}};
    return read_record(value, "struct RelayApiError", members, 2);
}

} // namespace

Result<RelayApiEnvelope> read_relay_envelope(std::string_view body) {
    // Duplicate keys are rejected here, before any field is read.
    auto parsed = parse_json_unique_keys(body);
    if (!parsed) {
        return make_error(parsed.error());
    }
    auto reader = RecordReader::open(*parsed, "struct RelayApiEnvelope", {"ok", "value", "error"}, 1);
    if (!reader) {
        return make_error(reader.error());
    }
    const Json* ok = reader->find("ok");
    // `ok` is required and must be a boolean; its absence fails the whole envelope.
    if (!ok) {
        return make_error("missing field `ok` in struct RelayApiEnvelope");
    }
    if (!ok->is_boolean()) {
        return make_error("invalid type for `ok` in struct RelayApiEnvelope: " + describe_json_type(*ok) +
                          ", expected a boolean");
    }
    RelayApiEnvelope envelope;
    envelope.ok = ok->get<bool>();
    // `value` and `error` are optional, and null counts as absent.
    if (const Json* value = reader->find("value"); value && !value->is_null()) {
        // The value is fully checked even when `ok` is false, so a malformed value fails the
        // envelope before `ok` is looked at.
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
    // Any decoding failure is reported with this fixed prefix followed by the reader's message.
    auto envelope = read_relay_envelope(body);
    if (!envelope) {
        return make_error("redeem parse failed: error decoding response body: " + envelope.error());
    }
    // On refusal the service's own message is used; the HTTP status only fills in when no error
    // object came back. For example, status 401 with no error gives "redeem returned status "
    // followed by status_text(401).
    if (!envelope->ok) {
        if (envelope->error) {
            return make_error(envelope->error->message);
        }
        return make_error("redeem returned status " + status_text(status));
    }
    // When `ok` is true the `error` member is ignored, but a missing value is still a failure.
    if (!envelope->value) {
        return make_error("redeem response missing value");
    }
    const RelayRedeemValue& value = *envelope->value;
    // The record's source is always "relay"; the email comes from the nested user, while the
    // user's id, verification flag and creation time are checked but not carried over.
    return OAuthTokens{value.access_token,
                       value.refresh_token,
                       value.expires_at,
                       value.user.email,
                       std::string("relay"),
                       value.supabase_url,
                       value.supabase_publishable_key};
}

} // namespace norv
