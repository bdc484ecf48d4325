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

// The POSIX file type and permission bits; their values are fixed by the standard.
constexpr std::uint32_t TYPE_MASK = 0170000;
constexpr std::uint32_t TYPE_REGULAR = 0100000;
constexpr std::uint32_t TYPE_FOLDER = 0040000;
constexpr std::uint32_t GROUP_WRITE = 0020;
constexpr std::uint32_t OTHERS_WRITE = 0002;
constexpr std::uint32_t ROOT_USER = 0;

// A development candidate that exists: the candidate itself when it may run; otherwise
// none, and `on_skipped` hears why.
std::optional<fs::path> trusted_candidate(const fs::path& candidate, const BridgeSearch& search) {
    const auto file = file_status(candidate, false);
    const auto folder = file_status(candidate.parent_path(), true);
    std::optional<std::string> reason;
    if (!file || !folder) {
        reason = "its owner and permissions cannot be read";
    } else {
        reason = untrusted_candidate_reason(*file, *folder, search.user_id);
    }
    if (!reason) {
        return candidate;
    }
    if (search.on_skipped) {
        search.on_skipped("Norv: the Bridge executable " + candidate.lexically_normal().string() +
                          " was not started because " + *reason);
    }
    return std::nullopt;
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

std::optional<std::string> untrusted_entry_reason(std::uint32_t owner, std::uint32_t mode, std::uint32_t user,
                                                  EntryKind kind) {
    const bool is_folder = kind == EntryKind::Folder;
    if ((mode & TYPE_MASK) != (is_folder ? TYPE_FOLDER : TYPE_REGULAR)) {
        return is_folder ? "it is not a folder" : "it is not a regular file";
    }
    if (owner != user && owner != ROOT_USER) {
        return "it belongs to another user (id " + std::to_string(owner) + ")";
    }
    if (mode & OTHERS_WRITE) {
        return std::string("other users may write to it");
    }
    if (mode & GROUP_WRITE) {
        return std::string("its group may write to it");
    }
    return std::nullopt;
}

std::optional<std::string> untrusted_candidate_reason(const FileStatus& file, const FileStatus& folder,
                                                      std::uint32_t user) {
    if (auto reason = untrusted_entry_reason(file.owner, file.mode, user, EntryKind::File)) {
        return reason;
    }
    if (auto reason = untrusted_entry_reason(folder.owner, folder.mode, user, EntryKind::Folder)) {
        return "its folder: " + *reason;
    }
    return std::nullopt;
}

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
            fs::path candidate = bin / variant / BRIDGE_EXECUTABLE_NAME;
            if (!path_exists(candidate)) {
                continue;
            }
            if (auto trusted = trusted_candidate(candidate, search)) {
                return *trusted;
            }
        }
    }

    for (const char* folder : WORKING_DIR_FOLDERS) {
        fs::path candidate = search.working_dir / folder / BRIDGE_EXECUTABLE_NAME;
        if (!path_exists(candidate)) {
            continue;
        }
        if (auto trusted = trusted_candidate(candidate, search)) {
            return *trusted;
        }
    }

    return make_error(
        "Bridge binary not found. Run 'dotnet build' or 'dotnet publish' for Corvane.Bridge first.");
}

} // namespace norv
