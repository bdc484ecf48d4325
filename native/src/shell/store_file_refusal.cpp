/*
 * Renames a refused file to the first free name beside it, from ".refused" through ".refused-100",
 * and answers the new path or an error.
 */
#include "shell/store_file_refusal.hpp"

namespace norv {

namespace {

constexpr int MAX_SET_ASIDE_NAMES = 100;

} // namespace

Result<std::filesystem::path> set_aside(const std::filesystem::path& path) {
    for (int attempt = 1; attempt <= MAX_SET_ASIDE_NAMES; ++attempt) {
        std::filesystem::path target = path;
        target += attempt == 1 ? std::string(".refused") : ".refused-" + std::to_string(attempt);
        std::error_code ec;
        // Any existing entry, even a dangling symlink, counts as taken, and so does a status
        // error.
        if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) {
            continue;
        }
        std::filesystem::rename(path, target, ec);
        if (ec) {
            return make_error("cannot set " + path.string() + " aside: " + ec.message());
        }
        return target;
    }
    return make_error("cannot set " + path.string() + " aside: no free name");
}

} // namespace norv
