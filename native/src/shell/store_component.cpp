#include "shell/store_component.hpp"

#include "platform/bounded_file.hpp"
#include "shell/store_file_refusal.hpp"

#include <algorithm>
#include <fstream>
#include <iostream>

namespace norv {

StoreComponent::StoreComponent(std::filesystem::path folder) : m_folder(std::move(folder)) {}

Result<std::filesystem::path> StoreComponent::resolve(const Json& name) const {
    if (!name.is_string() || name.get<std::string>().empty()) {
        return make_error("store path must be a non-empty string");
    }
    std::filesystem::path relative(name.get<std::string>());
    // The page names a file inside the store folder; it cannot reach outside it.
    if (relative.is_absolute()) {
        return make_error("store path must be relative");
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return make_error("store path must stay inside the store folder");
        }
    }
    return m_folder / relative;
}

Result<void> StoreComponent::read_file(OpenStore& store) const {
    auto file = read_bounded_file(store.path, STORE_FILE_CAP);
    if (file.status == FileReadStatus::Missing) {
        store.values = OrderedJson::object();
        store.recount();
        return ok();
    }
    if (file.status == FileReadStatus::Failed) {
        return make_error(file.text);
    }
    std::string refusal = file.text;
    if (file.read()) {
        auto parsed = parse_ordered_json(file.text);
        if (parsed && parsed->is_object()) {
            store.values = std::move(parsed).value();
            store.recount();
            return ok();
        }
        refusal = "store file " + store.path.string() + " is not a JSON object" +
                  (parsed ? std::string() : ": " + parsed.error());
    }
    // A file the store cannot take is kept for the user under another name, and the page
    // starts again from its defaults.
    auto moved = set_aside(store.path);
    if (!moved) {
        return make_error(refusal + "; " + moved.error());
    }
    std::cerr << "Norv: " << refusal << "; it was set aside as " << moved->string() << std::endl;
    store.values = OrderedJson::object();
    store.recount();
    return ok();
}

namespace {

std::string file_text(const OrderedJson& values) {
    return values.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

// The file text of a store with no values: "{}".
constexpr std::size_t EMPTY_FILE_BYTES = 2;

// What one entry adds to the file text. The file is written with an indent of two, so an
// entry is its key, ": ", its value with every line break inside it indented two further,
// and the line break and indent before it, and the comma after it (where the last entry's
// comma stands for the line break before the closing brace):
// "{\n  \"k\": v,\n  \"l\": w\n}" is 2 + (4 + 2 + |"k"| + |v|) + (4 + 2 + |"l"| + |w|).
std::size_t entry_bytes(const std::string& key, const OrderedJson& value) {
    const std::string key_text = file_text(OrderedJson(key));
    const std::string value_text = file_text(value);
    const auto line_breaks = static_cast<std::size_t>(std::count(value_text.begin(), value_text.end(), '\n'));
    return key_text.size() + value_text.size() + 2 * line_breaks + 6;
}

// A file larger than the store reads back at start would be set aside then, and every
// value in it lost; such a write is refused instead.
Result<void> check_file_size(const std::filesystem::path& path, std::size_t size) {
    if (size <= STORE_FILE_CAP) {
        return ok();
    }
    return make_error("cannot write store file " + path.string() + ": it would hold " + std::to_string(size) +
                      " bytes, more than the " + std::to_string(STORE_FILE_CAP) +
                      " a store file may hold; the last saved file is kept");
}

} // namespace

void StoreComponent::OpenStore::recount() {
    entry_bytes.clear();
    file_bytes = EMPTY_FILE_BYTES;
    for (const auto& [key, value] : values.items()) {
        const std::size_t bytes = ::norv::entry_bytes(key, value);
        entry_bytes[key] = bytes;
        file_bytes += bytes;
    }
}

void StoreComponent::OpenStore::put(const std::string& key, OrderedJson value, std::size_t bytes) {
    if (auto existing = entry_bytes.find(key); existing != entry_bytes.end()) {
        file_bytes -= existing->second;
    }
    values[key] = std::move(value);
    entry_bytes[key] = bytes;
    file_bytes += bytes;
}

bool StoreComponent::OpenStore::erase(const std::string& key) {
    auto existing = entry_bytes.find(key);
    if (existing == entry_bytes.end()) {
        return false;
    }
    file_bytes -= existing->second;
    entry_bytes.erase(existing);
    values.erase(key);
    return true;
}

Result<void> StoreComponent::write_file(const OpenStore& store) const {
    const std::string text = file_text(store.values);
    if (auto fits = check_file_size(store.path, text.size()); !fits) {
        return fits;
    }
    std::error_code ec;
    std::filesystem::create_directories(store.path.parent_path(), ec);
    const auto temporary = store.path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            return make_error("cannot write store file " + store.path.string());
        }
    }
    std::filesystem::rename(temporary, store.path, ec);
    if (ec) {
        return make_error("cannot write store file " + store.path.string() + ": " + ec.message());
    }
    return ok();
}

Result<Json> StoreComponent::call(const std::string& command, const Json& args) {
    std::lock_guard lock(m_mutex);
    if (command == "load" || command == "get_store") {
        auto path = resolve(args.is_object() ? args.value("path", Json()) : Json());
        if (!path) {
            return make_error(path.error());
        }
        if (auto found = m_by_path.find(path->string()); found != m_by_path.end()) {
            return Json(found->second);
        }
        if (command == "get_store") {
            return Json(nullptr);
        }
        OpenStore store;
        store.path = *path;
        const Json options = args.value("options", Json::object());
        store.auto_save = options.is_object() && options.contains("autoSave") &&
                          !options["autoSave"].is_null() && options["autoSave"] != false;
        if (auto read = read_file(store); !read) {
            return make_error(read.error());
        }
        const std::int64_t rid = m_next_rid++;
        m_by_path[path->string()] = rid;
        m_stores[rid] = std::move(store);
        return Json(rid);
    }

    if (!args.is_object() || !args.contains("rid") || !args["rid"].is_number_integer()) {
        return make_error("store command needs a resource id");
    }
    auto found = m_stores.find(args["rid"].get<std::int64_t>());
    if (found == m_stores.end()) {
        return make_error("store resource not found");
    }
    OpenStore& store = found->second;
    const auto key =
        args.contains("key") && args["key"].is_string() ? args["key"].get<std::string>() : std::string();
    auto changed = [&]() -> Result<Json> {
        if (store.auto_save) {
            if (auto written = write_file(store); !written) {
                return make_error(written.error());
            }
        }
        return Json(nullptr);
    };

    if (command == "get") {
        auto value = store.values.find(key);
        return value == store.values.end() ? Json(nullptr) : Json(*value);
    }
    if (command == "has") {
        return Json(store.values.contains(key));
    }
    if (command == "set") {
        // A value that would make the file too large to read back is refused before it is
        // taken, so the values in memory can always be saved.
        OrderedJson value = args.value("value", Json());
        const std::size_t added = entry_bytes(key, value);
        const auto existing = store.entry_bytes.find(key);
        const std::size_t replaced = existing == store.entry_bytes.end() ? 0 : existing->second;
        if (auto fits = check_file_size(store.path, store.file_bytes - replaced + added); !fits) {
            return make_error(fits.error());
        }
        store.put(key, std::move(value), added);
        return changed();
    }
    if (command == "delete") {
        bool existed = store.erase(key);
        auto result = changed();
        return result ? Json(existed) : result;
    }
    if (command == "keys" || command == "values" || command == "entries") {
        Json list = Json::array();
        for (const auto& [k, v] : store.values.items()) {
            if (command == "keys") {
                list.push_back(k);
            } else if (command == "values") {
                list.push_back(Json(v));
            } else {
                list.push_back(Json::array({k, Json(v)}));
            }
        }
        return list;
    }
    if (command == "length") {
        return Json(store.values.size());
    }
    if (command == "clear" || command == "reset") {
        store.values = OrderedJson::object();
        store.recount();
        return changed();
    }
    if (command == "save") {
        auto written = write_file(store);
        return written ? Json(nullptr) : Result<Json>(make_error(written.error()));
    }
    if (command == "reload") {
        auto read = read_file(store);
        return read ? Json(nullptr) : Result<Json>(make_error(read.error()));
    }
    return make_error("store." + command + " is not supported");
}

} // namespace norv
