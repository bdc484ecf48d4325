#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Writes name-value pairs as an application/x-www-form-urlencoded text ("a=1&b=x+y"): UTF-8,
// a space as "+", and every byte other than ASCII letters, digits and "*-._" as "%XX" with
// upper-case hex digits. Invalid UTF-8 in a name or value is written as U+FFFD.
std::string form_urlencoded_serialize(const FormPairs& pairs);

// Reads an application/x-www-form-urlencoded text: pairs split at "&" (empty pieces skipped),
// name and value at the first "=", "+" read as a space, "%XX" decoded, and invalid UTF-8 in the
// result replaced by U+FFFD. It never fails.
FormPairs form_urlencoded_parse(std::string_view input);

} // namespace norv
