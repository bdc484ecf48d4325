#include "core/url_idna.hpp"

#include "core/url_encoding.hpp"

#include <idn2.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace norv {

namespace {

constexpr const char* INVALID_DOMAIN = "invalid international domain name";

// The label separators: "." and the ideographic, full-width and half-width full stops, which
// IDNA maps to "." before it tells labels apart.
constexpr std::string_view LABEL_SEPARATORS[] = {".", "\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"};

// Characters that IDNA maps to "-": the hyphen-minus itself, the small and the full-width one.
constexpr std::string_view HYPHENS[] = {"-", "\xEF\xB9\xA3", "\xEF\xBC\x8D"};

// Stand-ins for hyphens; see encode_label. None is a letter or digit, none combines with a
// following mark, and all fall in the same bidi group as "-" for the label rules.
constexpr char HYPHEN_STAND_INS[] = {'_', '~', '!', '*', '='};

struct Idn2Free {
    void operator()(void* pointer) const { idn2_free(pointer); }
};
using Idn2String = std::unique_ptr<char, Idn2Free>;

struct LookupResult {
    int code = IDN2_OK;
    std::string output;
};

Error idn2_error(int code) { return make_error(std::string(INVALID_DOMAIN) + ": " + idn2_strerror(code)); }

std::vector<std::string_view> split_labels(std::string_view domain) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < domain.size()) {
        const auto separator = std::find_if(std::begin(LABEL_SEPARATORS), std::end(LABEL_SEPARATORS),
                                            [&](std::string_view s) { return domain.substr(i).starts_with(s); });
        if (separator == std::end(LABEL_SEPARATORS)) {
            ++i;
            continue;
        }
        labels.push_back(domain.substr(start, i - start));
        i += separator->size();
        start = i;
    }
    labels.push_back(domain.substr(start));
    return labels;
}

bool has_ace_prefix(std::string_view label) { return ascii_lowercase(label.substr(0, 4)) == "xn--"; }

// The four characters that transitional and non-transitional processing treat differently:
// sharp s, final sigma, and the zero-width non-joiner and joiner.
constexpr std::string_view DEVIATIONS[] = {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D"};

// libidn2's lookup conversion. Its own check of "xn--" input is turned off: that check also
// applies the hyphen rules, so such labels are checked by check_ace_label instead.
LookupResult idn2_lookup(const std::string& label, int mode) {
    std::uint8_t* raw = nullptr;
    const int code = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(label.c_str()), &raw,
                                    mode | IDN2_NO_ALABEL_ROUNDTRIP);
    const Idn2String output(reinterpret_cast<char*>(raw));
    if (code != IDN2_OK) return {code, {}};
    return {IDN2_OK, output ? std::string(output.get()) : std::string()};
}

// libidn2 always applies the hyphen rules, which URLs leave off ("a-.example" and
// "ab--c.example" are valid hosts). Punycode copies ASCII characters in order and encodes the
// others by position, so the hyphens can be replaced by a stand-in that passes those rules and
// put back into the result afterwards. The stand-in's count in the result shows that no other
// character was mapped to it.
LookupResult lookup_allowing_hyphens(const std::string& label, int mode) {
    LookupResult first = idn2_lookup(label, mode);
    if (first.code != IDN2_2HYPHEN && first.code != IDN2_HYPHEN_STARTEND) return first;
    for (char stand_in : HYPHEN_STAND_INS) {
        if (label.find(stand_in) != std::string::npos) continue;
        std::string substituted;
        std::size_t replaced = 0;
        for (std::size_t i = 0; i < label.size();) {
            const auto hyphen = std::find_if(std::begin(HYPHENS), std::end(HYPHENS),
                                             [&](std::string_view h) { return label.compare(i, h.size(), h) == 0; });
            if (hyphen == std::end(HYPHENS)) {
                substituted += label[i++];
                continue;
            }
            substituted += stand_in;
            i += hyphen->size();
            ++replaced;
        }
        LookupResult retry = idn2_lookup(substituted, mode);
        if (retry.code != IDN2_OK) return retry;
        if (static_cast<std::size_t>(std::count(retry.output.begin(), retry.output.end(), stand_in)) != replaced)
            continue;
        std::replace(retry.output.begin(), retry.output.end(), stand_in, '-');
        return retry;
    }
    return first;
}

bool has_deviation(const std::string& label) {
    return std::any_of(std::begin(DEVIATIONS), std::end(DEVIATIONS),
                       [&](std::string_view d) { return label.find(d) != std::string::npos; });
}

// Maps, normalises, checks and encodes one label that holds non-ASCII characters.
Result<std::string> encode_label(const std::string& label) {
    LookupResult result = lookup_allowing_hyphens(label, IDN2_NONTRANSITIONAL);
    // In this mode libidn2 also refuses symbols that IDNA2008 disallows but URL hosts accept
    // (a snowman label is "xn--n3h"). Transitional mode skips that test and maps
    // every other character the same way, so it gives the right answer when the label holds
    // none of the four characters the modes treat differently. That path also skips the bidi
    // test of libidn2.
    if (result.code == IDN2_DISALLOWED && !has_deviation(label))
        result = lookup_allowing_hyphens(label, IDN2_TRANSITIONAL);
    if (result.code != IDN2_OK) return idn2_error(result.code);
    return std::move(result.output);
}

// Checks an "xn--" label (lower case ASCII): it must decode to a non-empty name with
// non-ASCII characters that does not itself start with "xn--", and that name must be valid
// and already in its mapped, normalised form, which holds when encoding it gives the label
// back unchanged.
Result<void> check_ace_label(const std::string& label) {
    char* raw = nullptr;
    const int code = idn2_to_unicode_8z8z(label.c_str(), &raw, 0);
    const Idn2String decoded_raw(raw);
    if (code != IDN2_OK) return idn2_error(code);
    const std::string decoded = decoded_raw ? decoded_raw.get() : "";
    if (decoded.empty() || is_ascii(decoded) || has_ace_prefix(decoded))
        return make_error(std::string(INVALID_DOMAIN) + ": invalid punycode label");
    Result<std::string> encoded = encode_label(decoded);
    if (!encoded) return make_error(encoded.error());
    if (*encoded != label) return make_error(std::string(INVALID_DOMAIN) + ": label is not in canonical form");
    return ok();
}

Result<std::string> label_to_ascii(std::string_view label) {
    std::string ascii;
    if (is_ascii(label)) {
        ascii = ascii_lowercase(label);
    } else {
        Result<std::string> encoded = encode_label(std::string(label));
        if (!encoded) return encoded;
        ascii = std::move(*encoded);
    }
    // A non-ASCII label may map to several labels, or to one that starts with "xn--".
    for (std::string_view part : split_labels(ascii)) {
        if (!has_ace_prefix(part)) continue;
        Result<void> checked = check_ace_label(std::string(part));
        if (!checked) return make_error(checked.error());
    }
    return ascii;
}

} // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
    // libidn2 takes C strings; a NUL could not reach it and is never valid in a host.
    if (domain.find('\0') != std::string_view::npos) return make_error("invalid domain character");

    std::string result;
    const std::vector<std::string_view> labels = split_labels(domain);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Result<std::string> ascii = label_to_ascii(labels[i]);
        if (!ascii) return ascii;
        if (i > 0) result += '.';
        result += *ascii;
    }
    if (result.empty()) return make_error("empty host");
    return result;
}

} // namespace norv
