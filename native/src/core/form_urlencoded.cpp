/*
 * Names and values go out through append_form_encoded and come back through form_decode. These two
 * local helpers bind the form encode set and the plus-for-space rule to the shared
 * percent-encoding and lossy UTF-8 routines.
 */
#include "core/form_urlencoded.hpp"

#include "core/url_encoding.hpp"

#include <algorithm>

namespace norv {

namespace {

void append_form_encoded(std::string& out, std::string_view text) {
    append_percent_encoded(out, utf8_decode_lossy(text), PercentEncodeSet::FormUrlencoded, true);
}

std::string form_decode(std::string_view bytes) {
    std::string spaced(bytes);
    // Plus signs become spaces before percent-decoding, so an encoded "%2B" still comes out as a
    // literal "+".
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return utf8_decode_lossy(percent_decode(spaced));
}

} // namespace

std::string form_urlencoded_serialize(const FormPairs& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        append_form_encoded(out, name);
        out += '=';
        append_form_encoded(out, value);
    }
    return out;
}

FormPairs form_urlencoded_parse(std::string_view input) {
    FormPairs pairs;
    std::size_t start = 0;
    // The `<=` lets the empty piece after a trailing "&" be visited. An empty input yields one
    // empty piece, which is skipped, so the result has no pairs.
    while (start <= input.size()) {
        std::size_t end = input.find('&', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view piece = input.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) {
            pairs.emplace_back(form_decode(piece), std::string());
        } else {
            pairs.emplace_back(form_decode(piece.substr(0, equals)), form_decode(piece.substr(equals + 1)));
        }
    }
    return pairs;
}

} // namespace norv
