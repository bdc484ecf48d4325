// The token record kept in the credential store, and writing back what was read.
#include "auth/oauth_tokens.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto tokens = norv::read_tokens_json(text)) {
        (void)norv::write_tokens_json(*tokens);
    }
    return 0;
}
