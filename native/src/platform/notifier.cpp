/*
 * Limits notice text to NOTICE_TEXT_CAP bytes, cutting at a UTF-8 boundary and ending with an
 * ellipsis when cut.
 */
#include "platform/notifier.hpp"

#include "core/text.hpp"

namespace norv {

std::string notice_text(std::string_view text) {
    if (text.size() <= NOTICE_TEXT_CAP) {
        return std::string(text);
    }
    constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";
    // At most 4093 bytes of text plus the three-byte ellipsis, so the result stays within 4096.
    return std::string(utf8_prefix(text, NOTICE_TEXT_CAP - ELLIPSIS.size())) + std::string(ELLIPSIS);
}

} // namespace norv
