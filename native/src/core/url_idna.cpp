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

// Stand-ins for hyphens; see lookup_allowing_hyphens. None is a letter or digit, none
// combines with a following mark, and all fall in the same bidi group as "-".
constexpr char HYPHEN_STAND_INS[] = {'_', '~', '!', '*', '='};

// The four characters that transitional and non-transitional processing treat differently:
// sharp s, final sigma, and the zero-width non-joiner and joiner.
constexpr std::string_view DEVIATIONS[] = {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D"};

struct Idn2Free {
    void operator()(void* pointer) const { idn2_free(pointer); }
};
using Idn2String = std::unique_ptr<char, Idn2Free>;

struct LookupResult {
    int code = IDN2_OK;
    std::string output;
};

// One label in its ASCII form, and whether its Unicode form holds right-to-left characters.
struct AsciiLabel {
    std::string text;
    bool is_rtl = false;
};

Error idn2_error(int code) { return make_error(std::string(INVALID_DOMAIN) + ": " + idn2_strerror(code)); }

std::vector<std::string_view> split_labels(std::string_view domain) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < domain.size()) {
        const auto separator =
            std::find_if(std::begin(LABEL_SEPARATORS), std::end(LABEL_SEPARATORS),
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

// The characters of valid UTF-8 text, each as its bytes.
std::vector<std::string_view> code_points(std::string_view text) {
    std::vector<std::string_view> result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

bool has_ace_prefix(std::string_view label) { return ascii_lowercase(label.substr(0, 4)) == "xn--"; }

bool has_deviation(const std::string& label) {
    return std::any_of(std::begin(DEVIATIONS), std::end(DEVIATIONS),
                       [&](std::string_view d) { return label.find(d) != std::string::npos; });
}

// libidn2's lookup conversion. Its own check of "xn--" input is turned off: that check also
// applies the hyphen rules, so such labels are checked by check_ace_label instead.
LookupResult idn2_lookup(const std::string& label, int mode) {
    std::uint8_t* raw = nullptr;
    const int code = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(label.c_str()), &raw,
                                    mode | IDN2_NO_ALABEL_ROUNDTRIP);
    const Idn2String output(reinterpret_cast<char*>(raw));
    if (code != IDN2_OK)
        return {code, {}};
    return {IDN2_OK, output ? std::string(output.get()) : std::string()};
}

// libidn2 always applies the hyphen rules, which URLs leave off ("a-.example" and
// "ab--c.example" are valid hosts). Punycode copies ASCII characters in order and encodes the
// others by position, so the hyphens can be replaced by a stand-in that passes those rules and
// put back into the result afterwards. The stand-in's count in the result shows that no other
// character was mapped to it.
LookupResult lookup_allowing_hyphens(const std::string& label, int mode) {
    LookupResult first = idn2_lookup(label, mode);
    if (first.code != IDN2_2HYPHEN && first.code != IDN2_HYPHEN_STARTEND)
        return first;
    for (char stand_in : HYPHEN_STAND_INS) {
        if (label.find(stand_in) != std::string::npos)
            continue;
        std::string substituted;
        std::size_t replaced = 0;
        for (std::string_view c : code_points(label)) {
            const bool is_hyphen = std::find(std::begin(HYPHENS), std::end(HYPHENS), c) != std::end(HYPHENS);
            if (is_hyphen)
                ++replaced;
            substituted += is_hyphen ? std::string(1, stand_in) : std::string(c);
        }
        LookupResult retry = idn2_lookup(substituted, mode);
        if (retry.code != IDN2_OK)
            return retry;
        if (static_cast<std::size_t>(std::count(retry.output.begin(), retry.output.end(), stand_in)) !=
            replaced)
            continue;
        std::replace(retry.output.begin(), retry.output.end(), stand_in, '-');
        return retry;
    }
    return first;
}

// True for a symbol that IDNA2008 disallows but URL hosts accept, such as a snowman or an emoji.
bool is_symbol_outside_idna2008(std::string_view c) {
    const std::string text(c);
    return idn2_lookup(text, IDN2_NONTRANSITIONAL).code == IDN2_DISALLOWED &&
           idn2_lookup(text, IDN2_TRANSITIONAL).code == IDN2_OK;
}

// Maps, normalises, checks and encodes one label that holds non-ASCII characters.
Result<std::string> encode_label(const std::string& label) {
    LookupResult result = lookup_allowing_hyphens(label, IDN2_NONTRANSITIONAL);
    if (result.code != IDN2_DISALLOWED || has_deviation(label)) {
        if (result.code != IDN2_OK)
            return idn2_error(result.code);
        return std::move(result.output);
    }
    // In non-transitional mode libidn2 also refuses symbols that IDNA2008 disallows but URL
    // hosts accept (a snowman label is "xn--n3h"). Transitional mode maps every other character
    // the same way and skips that test, but also the bidi and joiner tests; there are no joiners
    // here, and the bidi test runs on a copy with each such symbol replaced by "_", which is
    // neutral for the bidi rules as most symbols are.
    std::string probe;
    for (std::string_view c : code_points(label))
        probe += is_symbol_outside_idna2008(c) ? std::string("_") : std::string(c);
    const LookupResult checked = lookup_allowing_hyphens(probe, IDN2_NONTRANSITIONAL);
    if (checked.code != IDN2_OK)
        return idn2_error(checked.code);
    result = lookup_allowing_hyphens(label, IDN2_TRANSITIONAL);
    if (result.code != IDN2_OK)
        return idn2_error(result.code);
    return std::move(result.output);
}

// True when the label holds a character of right-to-left or Arabic-number bidi class. libidn2
// reports those through its bidi test: after a Latin letter they are never allowed.
bool is_rtl_label(std::string_view label) {
    for (std::string_view c : code_points(label)) {
        if (static_cast<unsigned char>(c.front()) < 0x80)
            continue;
        if (idn2_lookup("a" + std::string(c), IDN2_NONTRANSITIONAL).code == IDN2_BIDI)
            return true;
    }
    return false;
}

// Checks an "xn--" label (lower case ASCII): it must decode to a non-empty name with
// non-ASCII characters that does not itself start with "xn--", and that name must be valid
// and already in its mapped, normalised form, which holds when encoding it gives the label
// back unchanged. Returns whether the name is right-to-left.
Result<bool> check_ace_label(const std::string& label) {
    char* raw = nullptr;
    const int code = idn2_to_unicode_8z8z(label.c_str(), &raw, 0);
    const Idn2String decoded_raw(raw);
    if (code != IDN2_OK)
        return idn2_error(code);
    const std::string decoded = decoded_raw ? decoded_raw.get() : "";
    if (decoded.empty() || is_ascii(decoded) || has_ace_prefix(decoded))
        return make_error(std::string(INVALID_DOMAIN) + ": invalid punycode label");
    Result<std::string> encoded = encode_label(decoded);
    if (!encoded)
        return make_error(encoded.error());
    if (*encoded != label)
        return make_error(std::string(INVALID_DOMAIN) + ": label is not in canonical form");
    return is_rtl_label(decoded);
}

Result<AsciiLabel> label_to_ascii(std::string_view label) {
    AsciiLabel ascii;
    if (is_ascii(label)) {
        ascii.text = ascii_lowercase(label);
    } else {
        Result<std::string> encoded = encode_label(std::string(label));
        if (!encoded)
            return make_error(encoded.error());
        ascii.text = std::move(*encoded);
    }
    // A non-ASCII label may map to several labels, or to one that starts with "xn--".
    for (std::string_view part : split_labels(ascii.text)) {
        if (!has_ace_prefix(part))
            continue;
        Result<bool> checked = check_ace_label(std::string(part));
        if (!checked)
            return make_error(checked.error());
        ascii.is_rtl = ascii.is_rtl || *checked;
    }
    return ascii;
}

// The bidi rules for a left-to-right label of a name that has right-to-left labels, for labels
// of plain ASCII: a letter first, a letter or digit last, and no spacing or separator controls.
bool ascii_label_passes_bidi(std::string_view label) {
    const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    for (char c : label) {
        if ((c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20))
            return false;
    }
    return is_letter(label.front()) && (is_letter(label.back()) || is_digit(label.back()));
}

} // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
    // libidn2 takes C strings; a NUL could not reach it and is never valid in a host.
    if (domain.find('\0') != std::string_view::npos)
        return make_error("invalid domain character");

    std::vector<AsciiLabel> labels;
    for (std::string_view label : split_labels(domain)) {
        Result<AsciiLabel> ascii = label_to_ascii(label);
        if (!ascii)
            return make_error(ascii.error());
        labels.push_back(std::move(*ascii));
    }
    // Once one label is right-to-left, every label must follow the bidi rules. libidn2 checks
    // only labels that hold such characters themselves, so the plain ASCII ones are checked
    // here. Left-to-right labels with other characters are not.
    const bool is_bidi_domain =
        std::any_of(labels.begin(), labels.end(), [](const AsciiLabel& l) { return l.is_rtl; });
    std::string result;
    for (const AsciiLabel& label : labels) {
        const bool is_plain = !label.text.empty() && !has_ace_prefix(label.text);
        if (is_bidi_domain && is_plain && !ascii_label_passes_bidi(label.text))
            return make_error(std::string(INVALID_DOMAIN) + ": label breaks the bidi rules");
        if (&label != &labels.front())
            result += '.';
        result += label.text;
    }
    if (result.empty())
        return make_error("empty host");
    return result;
}

} // namespace norv
