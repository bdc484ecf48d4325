#include "bridge/bridge_executable.hpp"

#include <algorithm>
#include <array>
#include <deque>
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
constexpr std::uint32_t TYPE_LINK = 0120000;
constexpr std::uint32_t STICKY = 01000;
constexpr std::uint32_t GROUP_WRITE = 0020;
constexpr std::uint32_t OTHERS_WRITE = 0002;
constexpr std::uint32_t ROOT_USER = 0;

// As many links as the system itself follows in one path.
constexpr int LINK_LIMIT = 40;

const char* const UNREADABLE = "its owner and permissions cannot be read";

// The path `path` names with every link on it resolved, when every entry met on the way may
// be trusted; otherwise why not. Each entry is read without following it, and a link is
// replaced by its target only once the link itself has passed. No other user can rename,
// remove or change an entry that passed, so the resolved path keeps leading where it was
// checked to lead.
Result<fs::path> resolve_trusted_path(const fs::path& path, std::uint32_t user) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return make_error(UNREADABLE);
    }
    fs::path resolved = absolute.root_path();
    const auto root = file_status(resolved, false);
    if (!root) {
        return make_error(UNREADABLE);
    }
    if (auto reason = untrusted_entry_reason(root->owner, root->mode, user, EntryKind::Folder)) {
        return make_error("the folder " + resolved.string() + " on its path: " + *reason);
    }
    const fs::path relative = absolute.relative_path();
    std::deque<fs::path> pending(relative.begin(), relative.end());
    int links = 0;
    while (!pending.empty()) {
        const fs::path name = std::move(pending.front());
        pending.pop_front();
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            // `resolved` holds no link, so its parent is the real one.
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path entry = resolved / name;
        const auto status = file_status(entry, false);
        if (!status) {
            return make_error(UNREADABLE);
        }
        if ((status->mode & TYPE_MASK) == TYPE_LINK) {
            if (auto reason = untrusted_entry_reason(status->owner, status->mode, user, EntryKind::Link)) {
                return make_error("the link " + entry.string() + " on its path: " + *reason);
            }
            if (++links > LINK_LIMIT) {
                return make_error("its path holds too many links");
            }
            const auto target = read_link(entry);
            if (!target) {
                return make_error(UNREADABLE);
            }
            if (target->is_absolute()) {
                resolved = target->root_path();
            }
            const fs::path target_relative = target->relative_path();
            pending.insert(pending.begin(), target_relative.begin(), target_relative.end());
            continue;
        }
        if (pending.empty()) {
            if (auto reason = untrusted_entry_reason(status->owner, status->mode, user, EntryKind::File)) {
                return make_error(*reason);
            }
        } else if (auto reason =
                       untrusted_entry_reason(status->owner, status->mode, user, EntryKind::Folder)) {
            return make_error("the folder " + entry.string() + " on its path: " + *reason);
        }
        resolved = entry;
    }
    return resolved;
}

// The executable a development candidate leads to, opened and checked once more as opened:
// the file that will run. None when anything is against it, and `on_skipped` hears why.
std::optional<BridgeExecutable> trusted_candidate(const fs::path& candidate, const BridgeSearch& search) {
    std::optional<std::string> reason;
    auto real = resolve_trusted_path(candidate, search.user_id);
    if (!real) {
        reason = real.error();
    } else if (auto opened = ProgramFile::open(*real); !opened) {
        reason = "it cannot be opened (" + opened.error() + ")";
    } else {
        const FileStatus& status = (*opened)->status();
        reason = untrusted_entry_reason(status.owner, status.mode, search.user_id, EntryKind::File);
        if (!reason) {
            return BridgeExecutable{*real, std::move(*opened)};
        }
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
    switch (kind) {
    case EntryKind::File:
        if ((mode & TYPE_MASK) != TYPE_REGULAR) {
            return std::string("it is not a regular file");
        }
        break;
    case EntryKind::Folder:
        if ((mode & TYPE_MASK) != TYPE_FOLDER) {
            return std::string("it is not a folder");
        }
        break;
    case EntryKind::Link:
        if ((mode & TYPE_MASK) != TYPE_LINK) {
            return std::string("it is not a link");
        }
        break;
    }
    if (owner != user && owner != ROOT_USER) {
        return "it belongs to another user (id " + std::to_string(owner) + ")";
    }
    // A link's own mode means nothing; in a sticky folder, only an entry's owner, the
    // folder's owner or root may rename or remove it, whoever else may add entries.
    if (kind == EntryKind::Link || (kind == EntryKind::Folder && (mode & STICKY))) {
        return std::nullopt;
    }
    if (mode & OTHERS_WRITE) {
        return std::string("other users may write to it");
    }
    if (mode & GROUP_WRITE) {
        return std::string("its group may write to it");
    }
    return std::nullopt;
}

Result<BridgeExecutable> find_bridge_executable(const BridgeSearch& search) {
    if (search.override_path) {
        if (path_exists(*search.override_path)) {
            return BridgeExecutable{fs::path(*search.override_path), nullptr};
        }
        return make_error("CORVANE_BRIDGE_BIN is set to '" + *search.override_path +
                          "' but the file does not exist");
    }

    if (search.resource_dir) {
        const fs::path bridge_dir = *search.resource_dir / "resources" / "bridge";
        if (fs::path packaged = bridge_dir / BRIDGE_EXECUTABLE_NAME; is_plain_file(packaged)) {
            return BridgeExecutable{packaged, nullptr};
        }
        if (auto versioned = first_versioned_executable(bridge_dir)) {
            return BridgeExecutable{*versioned, nullptr};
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
                return std::move(*trusted);
            }
        }
    }

    for (const char* folder : WORKING_DIR_FOLDERS) {
        fs::path candidate = search.working_dir / folder / BRIDGE_EXECUTABLE_NAME;
        if (!path_exists(candidate)) {
            continue;
        }
        if (auto trusted = trusted_candidate(candidate, search)) {
            return std::move(*trusted);
        }
    }

    return make_error(
        "Bridge binary not found. Run 'dotnet build' or 'dotnet publish' for Corvane.Bridge first.");
}

} // namespace norv
