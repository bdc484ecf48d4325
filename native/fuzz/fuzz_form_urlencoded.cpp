// The form decoder, and that encoding what it decoded and decoding again changes nothing.
#include "core/form_urlencoded.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto pairs = norv::form_urlencoded_parse(input);
    const auto again = norv::form_urlencoded_parse(norv::form_urlencoded_serialize(pairs));
    if (again != pairs) {
        std::fprintf(stderr, "decoding the encoded pairs gave other pairs\n");
        std::abort();
    }
    return 0;
}
