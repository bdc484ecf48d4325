#pragma once

#include "core/result.hpp"

#include <string>

namespace norv {

// The desktop entry that makes this executable the handler of the deep-link scheme.
inline constexpr const char* DEEP_LINK_DESKTOP_FILE = "health.corvane.norv.desktop";

// The entry's text for an executable: it takes the link as its one argument.
std::string deep_link_desktop_entry(const std::string& executable);

// Writes the entry to $XDG_DATA_HOME/applications (else ~/.local/share/applications) and
// makes it the default handler with xdg-mime. Called at every start so the entry follows
// the executable when it moves; an unchanged entry that is already the default is left
// alone. When an entry installed in the system's data folders already starts this
// executable, that one is made the default and no user entry is kept.
Result<void> register_deep_link_handler();

} // namespace norv
