// The page's store file as it may be found on disk: whatever loads must save and load back
// to the same values, and whatever cannot be loaded is set aside with nothing lost.
#include "shell/store_component.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::filesystem::path& scratch_folder() {
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/norv-fuzz-store-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) {
            std::abort();
        }
        return std::filesystem::path(made);
    }();
    // Registered once the folder exists, so it runs before the folder's own destructor.
    static const bool cleaned_at_exit = std::atexit([] {
                                            std::error_code ec;
                                            std::filesystem::remove_all(scratch_folder(), ec);
                                        }) == 0;
    (void)cleaned_at_exit;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::filesystem::path& folder = scratch_folder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    {
        std::ofstream out(folder / "corvane-layout.json", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const norv::Json path{{"path", "corvane-layout.json"}};
    norv::StoreComponent store(folder);
    auto rid = store.call("load", path);
    if (!rid) {
        return 0;
    }
    if (!std::filesystem::exists(folder / "corvane-layout.json")) {
        // Set aside: the file must be there whole under its new name.
        std::ifstream in(folder / "corvane-layout.json.refused", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (kept != std::string(reinterpret_cast<const char*>(data), size)) {
            std::abort();
        }
    }
    const norv::Json handle{{"rid", *rid}};
    auto entries = store.call("entries", handle);
    if (!entries || !store.call("save", handle)) {
        std::abort();
    }
    norv::StoreComponent again(folder);
    auto reopened = again.call("load", path);
    // Compared as text: a number too large for a double is written as null and read back so.
    if (!reopened ||
        again.call("entries", norv::Json{{"rid", *reopened}}).value().dump() != entries.value().dump()) {
        std::abort();
    }
    return 0;
}
