/*
 * Reads, writes and removes sign-in secrets in the Secret Service through libsecret's blocking
 * password calls. Every call names its item by the same fixed schema and the two attributes
 * "service" and "user". Any GError becomes an error result through take_error, which also frees
 * it. Reads refuse bytes that are not UTF-8, and writes refuse an over-long secret before the
 * store is touched.
 */
#include "platform/linux/libsecret_store.hpp"

#include <libsecret/secret.h>

namespace norv {

namespace {

// Built once on first use and shared by lookup, store and clear, so all three reach the same
// items; the entry with a null name ends the attribute list.
const SecretSchema* credential_schema() {
    static const SecretSchema schema = {
        "health.corvane.norv.Credential",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Takes the error over: it returns its message, or a fixed text when it is null, and clears the
// pointer.
std::string take_error(GError*& error) {
    std::string message = error ? error->message : "unknown Secret Service error";
    g_clear_error(&error);
    return message;
}

} // namespace

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        // Continuation bytes (10xxxxxx) add nothing, so each character counts once at its lead
        // byte: "é" (C3 A9) is 1 unit, while a lead byte of F0 or above counts 2.
        if ((c & 0xC0) == 0x80) {
            continue;
        }
        // A four-byte sequence lies outside the basic plane and takes a surrogate pair.
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

Result<std::optional<std::string>> LibsecretStore::read(const std::string& service, const std::string& user) {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(credential_schema(), nullptr, &error, "service",
                                                            service.c_str(), "user", user.c_str(), nullptr);
    if (error) {
        return make_error(take_error(error));
    }
    // No error and no value means no matching item, which is an empty optional rather than an
    // error.
    if (!value) {
        return std::optional<std::string>();
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Copied out first, because the bytes belong to `value`, which the next line releases.
    std::string secret(bytes, length);
    secret_value_unref(value);
    if (!g_utf8_validate(secret.data(), static_cast<gssize>(secret.size()), nullptr)) {
        return make_error("the stored secret is not valid UTF-8 text");
    }
    return std::optional<std::string>(std::move(secret));
}

Result<void> LibsecretStore::write(const std::string& service, const std::string& user,
                                   const std::string& secret) {
    // The limit is in UTF-16 units, not bytes: 1,280 three-byte characters (3,840 bytes) still
    // fit.
    if (utf16_length(secret) > CREDENTIAL_SECRET_MAX_UTF16) {
        return make_error("the secret is longer than " + std::to_string(CREDENTIAL_SECRET_MAX_UTF16) +
                          " UTF-16 code units");
    }
    const std::string label = "Norv sign-in (" + service + ")";
    GError* error = nullptr;
    gboolean stored = secret_password_store_sync(credential_schema(), SECRET_COLLECTION_DEFAULT,
                                                 label.c_str(), secret.c_str(), nullptr, &error, "service",
                                                 service.c_str(), "user", user.c_str(), nullptr);
    if (!stored || error) {
        return make_error(take_error(error));
    }
    return ok();
}

Result<void> LibsecretStore::remove(const std::string& service, const std::string& user) {
    GError* error = nullptr;
    // The result is not checked, so finding nothing to clear still succeeds; only a GError fails.
    secret_password_clear_sync(credential_schema(), nullptr, &error, "service", service.c_str(), "user",
                               user.c_str(), nullptr);
    if (error) {
        return make_error(take_error(error));
    }
    return ok();
}

} // namespace norv
