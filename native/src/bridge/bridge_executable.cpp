#include "bridge/bridge_executable.hpp"

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

namespace norv {

namespace {

namespace fs = std::filesystem;

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Follows links, so a link to a regular file counts as one.
bool is_plain_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Version folders below resources/bridge, each holding the executable; the first in byte
// order of their names.
std::optional<fs::path> first_versioned_executable(const fs::path& bridge_dir) {
    std::error_code ec;
    fs::directory_iterator it(bridge_dir, ec);
    if (ec) {
        return std::nullopt;
    }
    std::vector<fs::path> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        std::error_code entry_ec;
        if (it->symlink_status(entry_ec).type() != fs::file_type::directory || entry_ec) {
            continue;
        }
        fs::path candidate = it->path() / BRIDGE_EXECUTABLE_NAME;
        if (is_plain_file(candidate)) {
            found.push_back(std::move(candidate));
        }
    }
    if (found.empty()) {
        return std::nullopt;
    }
    return *std::min_element(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return a.parent_path().filename().native() < b.parent_path().filename().native();
    });
}

const std::array<const char*, 5> DEV_VARIANTS = {"Release/net8.0/publish", "Debug", "Release", "Debug/net8.0",
                                                 "Release/net8.0"};

const std::array<const char*, 6> WORKING_DIR_FOLDERS = {
    "../../../corvane-cli/src/Corvane.Bridge/bin/Release/net8.0/publish",
    "../../../corvane-cli/src/Corvane.Bridge/bin/Debug/net8.0",
    "../../../corvane-cli/src/Corvane.Bridge/bin/Release/net8.0",
    "../../corvane-cli/src/Corvane.Bridge/bin/Release/net8.0/publish",
    "../../corvane-cli/src/Corvane.Bridge/bin/Debug/net8.0",
    "../../corvane-cli/src/Corvane.Bridge/bin/Release/net8.0",
};

} // namespace

Result<fs::path> find_bridge_executable(const BridgeSearch& search) {
    if (search.override_path) {
        if (path_exists(*search.override_path)) {
            return fs::path(*search.override_path);
        }
        return make_error("CORVANE_BRIDGE_BIN is set to '" + *search.override_path +
                          "' but the file does not exist");
    }

    if (search.resource_dir) {
        const fs::path bridge_dir = *search.resource_dir / "resources" / "bridge";
        if (fs::path packaged = bridge_dir / BRIDGE_EXECUTABLE_NAME; is_plain_file(packaged)) {
            return packaged;
        }
        if (auto versioned = first_versioned_executable(bridge_dir)) {
            return *versioned;
        }
    }

    if (!search.source_dir.empty()) {
        const fs::path bin = search.source_dir / "../../../corvane-cli/src/Corvane.Bridge/bin";
        for (const char* variant : DEV_VARIANTS) {
            if (fs::path candidate = bin / variant / BRIDGE_EXECUTABLE_NAME; path_exists(candidate)) {
                return candidate;
            }
        }
    }

    for (const char* folder : WORKING_DIR_FOLDERS) {
        if (fs::path candidate = search.working_dir / folder / BRIDGE_EXECUTABLE_NAME;
            path_exists(candidate)) {
            return candidate;
        }
    }

    return make_error(
        "Bridge binary not found. Run 'dotnet build' or 'dotnet publish' for Corvane.Bridge first.");
}

} // namespace norv
