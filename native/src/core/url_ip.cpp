/*
 * Parses and prints the IP address forms a URL host may take. parse_ipv4 splits the text with
 * split_on_dots and reads each part with parse_ipv4_number, which clamps its value so that long
 * digit strings stay within 64 bits. ends_in_number uses the same helpers to decide whether a host
 * must be read as IPv4 at all. parse_ipv6 walks the text with one pointer, fills pieces, remembers
 * where "::" stood, and then shifts the pieces after it to the end. The serializers turn the
 * numbers back into canonical text.
 */
#include "core/url_ip.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace norv {

namespace {

constexpr const char* INVALID_IPV4 = "invalid IPv4 address";
constexpr const char* INVALID_IPV6 = "invalid IPv6 address";

// Any value above this is out of range for every part, so larger numbers are clamped to it
// instead of overflowing.
constexpr std::uint64_t IPV4_NUMBER_CAP = 1ULL << 33;

// Always returns at least one part: "" gives one empty part, and "a." gives "a" and an empty part,
// which callers use to spot a trailing dot.
std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

// Returns -1 for a non-hex character or for a digit too large for the radix, so '8' fails in octal
// and 'a' fails in decimal.
int digit_value(char c, int radix) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < radix ? value : -1;
}

// One part of an IPv4 address; nullopt when it is not a number in its radix.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    int radix = 10;
    // A lone "0x" leaves no digits and reads as 0. A lone "0" stays decimal, so only a "0"
    // followed by more characters is octal: "010" is 8.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        const int digit = digit_value(c, radix);
        if (digit < 0) return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        // Clamping after each digit keeps value*16+15 far below 2^64, and the capped value still
        // fails every range check in parse_ipv4.
        if (value > IPV4_NUMBER_CAP) value = IPV4_NUMBER_CAP;
    }
    return value;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool ends_in_number(std::string_view input) {
    std::vector<std::string_view> parts = split_on_dots(input);
    // A single trailing dot is ignored, so "a.1." ends in a number; an empty input has nothing to
    // test.
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    // Plain digits count even when they are not a valid number: "09", which is invalid as octal,
    // still sends the host to parse_ipv4, and that call then rejects it.
    bool all_digits = !last.empty();
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    return all_digits || parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view input) {
    std::vector<std::string_view> parts = split_on_dots(input);
    // Only one trailing empty part is dropped; any other empty part fails in parse_ipv4_number.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return make_error(INVALID_IPV4);
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        const std::optional<std::uint64_t> number = parse_ipv4_number(part);
        if (!number) return make_error(INVALID_IPV4);
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return make_error(INVALID_IPV4);
    }
    const std::uint64_t last = numbers.back();
    // The last part fills the bytes the other parts left. With one part it must be below 2^32,
    // with three parts below 2^16, with four below 256. Example: "192.168.257" gives 192<<24 +
    // 168<<16 + 257, which is 192.168.1.1.
    if (last >= (1ULL << (8 * (5 - numbers.size())))) return make_error(INVALID_IPV4);
    std::uint64_t address = last;
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

Result<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    const auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
    const auto at_end = [&] { return pointer >= input.size(); };

    // A leading colon must begin "::". Piece 0 stays zero and compression starts at piece 1, so
    // for "::1" the 1 goes into piece 1 and is later moved to piece 7.
    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':') return make_error(INVALID_IPV6);
        pointer += 2;
        compress = ++piece_index;
    }
    while (!at_end()) {
        if (piece_index == 8) return make_error(INVALID_IPV6);
        // A colon at the start of a piece is the second colon of "::", and only one "::" is
        // allowed.
        if (at(pointer) == ':') {
            if (compress) return make_error(INVALID_IPV6);
            ++pointer;
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // At most four hex digits are read; a fifth leaves the pointer on a digit, which the
        // checks below reject.
        while (length < 4 && !at_end() && digit_value(at(pointer), 16) >= 0) {
            value = value * 0x10 + static_cast<unsigned>(digit_value(at(pointer), 16));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.' && !at_end()) {
            // A dotted IPv4 tail fills the last two pieces.
            if (length == 0) return make_error(INVALID_IPV6);
            // Rewinds to the start of the piece so that its digits are read again as decimal. At
            // most six pieces may come before it, which leaves two pieces for the four bytes.
            pointer -= length;
            if (piece_index > 6) return make_error(INVALID_IPV6);
            int numbers_seen = 0;
            while (!at_end()) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(pointer) == '.' && numbers_seen < 4) ++pointer;
                    else return make_error(INVALID_IPV6);
                }
                if (!is_ascii_digit(at(pointer)) || at_end()) return make_error(INVALID_IPV6);
                while (!at_end() && is_ascii_digit(at(pointer))) {
                    const int number = at(pointer) - '0';
                    // Leading zeros are refused: "01" fails, while "0" on its own is accepted.
                    if (ipv4_piece == -1) ipv4_piece = number;
                    else if (ipv4_piece == 0) return make_error(INVALID_IPV6);
                    else ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255) return make_error(INVALID_IPV6);
                    ++pointer;
                }
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return make_error(INVALID_IPV6);
            break;
        }
        // A colon must be followed by another piece, so a trailing single colon fails, and so does
        // any other character after the digits.
        if (!at_end() && at(pointer) == ':') {
            ++pointer;
            if (at_end()) return make_error(INVALID_IPV6);
        } else if (!at_end()) {
            return make_error(INVALID_IPV6);
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Moves the pieces written after "::" to the end, last piece first. Example "1::2": the
        // pieces are [1,2,0,...] and compress is 1, so one swap moves the 2 into piece 7.
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return make_error(INVALID_IPV6);
    }
    return address;
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) out += '.';
    }
    return out;
}

std::string serialize_ipv6(const Ipv6Address& address) {
    // Find the first longest run of at least two zero pieces.
    std::optional<std::size_t> compress;
    // Starting at 1 with a strict comparison means a run must have at least two zeros, and a later
    // run of equal length loses to the first.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < address.size();) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < address.size() && address[end] == 0) ++end;
        if (end - i > best_length) {
            best_length = end - i;
            compress = i;
        }
        i = end;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    bool ignore_zero = false;
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (ignore_zero && address[i] == 0) continue;
        ignore_zero = false;
        if (compress == i) {
            // The piece before the run has already written its ":", so only one more is added,
            // except at the start. Example: [1,0,0,2,0,0,0,3] compresses the run at index 4 and
            // gives "1:0:0:2::3".
            out += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        std::string piece;
        // The loop runs at least once, so a zero piece prints as "0".
        for (unsigned value = address[i]; value != 0 || piece.empty(); value >>= 4) {
            piece.insert(piece.begin(), HEX[value & 0xF]);
        }
        out += piece;
        if (i != 7) out += ':';
    }
    return out;
}

} // namespace norv
