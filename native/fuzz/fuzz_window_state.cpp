// The window-state file, and writing back what was read.
#include "shell/window_state_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)norv::serialize_window_states(norv::parse_window_states(text));
    return 0;
}
