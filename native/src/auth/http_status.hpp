#pragma once

#include <string>

namespace norv {

// A status as "401 Unauthorized": the three-digit code, a space and the standard reason
// phrase, or "<unknown status code>" for a code without one. The server's own phrase is
// not used, so the text does not depend on what the peer chose to send.
std::string status_text(int status);

} // namespace norv
