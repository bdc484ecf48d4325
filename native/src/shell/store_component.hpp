#pragma once

#include "core/json.hpp"
#include "core/result.hpp"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace norv {

// The key-value store component: JSON files in the application's data folder that the
// page loads by name and edits through a resource id. Values are kept in memory and
// written to the file on save (or at once when the page asked for auto-save).
class StoreComponent {
public:
    explicit StoreComponent(std::filesystem::path folder);

    // One of the store commands ("load", "get", "set", ...), with the page's arguments.
    Result<Json> call(const std::string& command, const Json& args);

private:
    struct OpenStore {
        std::filesystem::path path;
        OrderedJson values = OrderedJson::object();
        bool auto_save = false;
        // The size of the file text the values make, kept as they change, and what each
        // entry adds to it: a set checks the cap without writing the whole store out.
        std::size_t file_bytes = 0;
        std::map<std::string, std::size_t> entry_bytes;

        // Counts the size again from the values, after they were replaced whole.
        void recount();
        void put(const std::string& key, OrderedJson value, std::size_t bytes);
        bool erase(const std::string& key);
    };

    Result<std::filesystem::path> resolve(const Json& name) const;
    Result<void> read_file(OpenStore& store) const;
    Result<void> write_file(const OpenStore& store) const;

    std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::map<std::int64_t, OpenStore> m_stores;
    std::map<std::string, std::int64_t> m_by_path;
    std::int64_t m_next_rid = 1;
};

} // namespace norv
