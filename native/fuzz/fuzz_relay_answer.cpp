// The account service's answers: the relay envelope and the redeem answer, with the status
// taken from the first byte so both success and failure paths are reached.
#include "relay/relay_envelope.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int statuses[] = {200, 201, 400, 401, 404, 500, 299, 0};
    const int status = statuses[data[0] % 8];
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    (void)norv::read_relay_envelope(body);
    (void)norv::tokens_from_redeem_answer(status, body);
    return 0;
}
