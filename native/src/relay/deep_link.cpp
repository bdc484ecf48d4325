#include "main/background_tasks.hpp"

namespace norv {

// Sign-in links are not redeemed by this build yet.
void handle_deep_link(const AppHandle& /*app*/, const std::vector<std::string>& /*urls*/) {}

} // namespace norv
