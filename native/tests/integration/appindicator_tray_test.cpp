/*
 * Tests the AppIndicator tray on a real display and session bus. The test creates the tray, then
 * acts as a tray host through a second bus connection. It reads the StatusNotifierItem properties,
 * decodes the icon file the item names, reads the dbusmenu layout and sends a click. The item and
 * the client's replies are both served by this thread's default main context, so every wait spins
 * that context until an answer arrives or a deadline passes. A second round checks that icon,
 * tooltip and menu updates reach the bus.
 */
#include "platform/linux/appindicator_tray.hpp"

#include "core/png.hpp"
#include "tray/tray.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace norv {
namespace {

namespace fs = std::filesystem;

// Ayatana exports the item under its id with the characters D-Bus paths refuse
// replaced by "_".
constexpr const char* ITEM_PATH = "/org/ayatana/NotificationItem/norv_tray";

// Icons are found from this source file's folder, two levels up in config/icons/tray, so the test
// does not depend on the working directory.
fs::path shipped_icon(const char* name) {
    return (fs::path(__FILE__).parent_path() / ".." / ".." / "config" / "icons" / "tray" / name)
        .lexically_normal();
}

RgbaImage icon(const char* name) {
    // Reads the whole file and expects it to decode. The result is the reference the exported icon
    // is compared with.
    std::ifstream file(shipped_icon(name), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return decode_png_rgba(bytes).value();
}

// Spins the default main context until `done` holds; bounded by a deadline.
template <typename Pred>
bool spin_until(Pred done, std::chrono::seconds limit = std::chrono::seconds(5)) {
    // Each pass runs one non-blocking iteration of the context and then sleeps 1 ms, so the loop
    // neither busy-waits nor hangs. done() is checked once more after the deadline.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return done();
}

// A second bus connection, so the test talks to the item through the bus daemon as a
// tray host would. Calls are asynchronous while this thread keeps serving the item.
class BusClient {
public:
    BusClient() {
        // A fresh connection to the session bus address, rather than the shared one, gives the
        // client its own unique name. Its messages therefore really pass through the bus daemon.
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        m_connection = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
    }
    ~BusClient() {
        if (m_connection) {
            g_object_unref(m_connection);
        }
    }
    bool connected() const { return m_connection != nullptr; }

    GVariant* call(const char* dest, const char* path, const char* iface, const char* method, GVariant* args,
                   bool expect_reply = true) {
        struct Pending {
            GVariant* reply = nullptr;
            bool done = false;
            std::string error;
        } pending;
        // The reply lands in pending on this stack frame. The 5000 ms call timeout lies inside the
        // 10-second spin, so the callback normally runs before pending goes out of scope.
        g_dbus_connection_call(
            m_connection, dest, path, iface, method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* p = static_cast<Pending*>(data);
                GError* error = nullptr;
                p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                if (error) {
                    p->error = error->message;
                    g_error_free(error);
                }
                p->done = true;
            },
            &pending);
        spin_until([&] { return pending.done; }, std::chrono::seconds(10));
        // Polling callers pass false, so an expected failure, such as an item not yet registered,
        // does not fail the test.
        if (expect_reply) {
            EXPECT_TRUE(pending.reply) << method << ": " << pending.error;
        }
        return pending.reply;
    }

private:
    GDBusConnection* m_connection = nullptr;
};

struct MenuEntry {
    int id;
    std::string label;
    bool enabled;
    std::string type;
};

std::vector<MenuEntry> read_menu(BusClient& bus, const std::string& owner, const std::string& menu_path) {
    // Parent 0 with depth -1 asks for the whole tree, with only these three properties.
    GVariant* reply = bus.call(owner.c_str(), menu_path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new_parsed("(0, -1, @as ['label', 'enabled', 'type'])"));
    std::vector<MenuEntry> entries;
    if (!reply) {
        return entries;
    }
    // Child 1 of the reply is the root layout, and child 2 of that is its array of boxed children,
    // each unwrapped from its variant.
    GVariant* layout = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
        GVariant* boxed = g_variant_get_child_value(children, i);
        GVariant* child = g_variant_get_variant(boxed);
        // These defaults stand for properties a host may leave out: a separator carries no label,
        // and a standard item carries no type.
        MenuEntry entry{0, "", true, "standard"};
        GVariant* props = nullptr;
        g_variant_get(child, "(i@a{sv}@av)", &entry.id, &props, nullptr);
        const gchar* text = nullptr;
        gboolean enabled = TRUE;
        if (g_variant_lookup(props, "label", "&s", &text)) {
            entry.label = text;
        }
        if (g_variant_lookup(props, "enabled", "b", &enabled)) {
            entry.enabled = enabled;
        }
        if (g_variant_lookup(props, "type", "&s", &text)) {
            entry.type = text;
        }
        entries.push_back(entry);
        // The props dictionary, the unboxed variant and the boxed child are each owned references,
        // released here.
        g_variant_unref(props);
        g_variant_unref(child);
        g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(layout);
    g_variant_unref(reply);
    return entries;
}

// A text or object-path property of the item.
std::string property(GVariant* all, const char* name) {
    GVariant* value = g_variant_lookup_value(all, name, nullptr);
    if (!value) {
        // The markers "<missing>" and "<not text>" let a failed expectation show which case
        // occurred.
        return "<missing>";
    }
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                               g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                           ? g_variant_get_string(value, nullptr)
                           : "<not text>";
    g_variant_unref(value);
    return text;
}

class AppIndicatorTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display: run under scripts/with-desktop.sh";
        ASSERT_TRUE(bus.connected()) << "needs a session bus: run under scripts/with-desktop.sh";
        // The indicator exports on the process's shared session connection; holding it
        // keeps that connection, and so its unique name, for the whole test.
        m_own = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // The client addresses the item by this unique name.
        owner = g_dbus_connection_get_unique_name(m_own);
    }

    void TearDown() override {
        if (m_own) {
            g_object_unref(m_own);
        }
    }

    // The indicator registers its object once its bus connection is ready.
    bool wait_for_item() {
        return spin_until([&] {
            // Polls the item's Id property until it answers; errors are expected while the item is
            // not yet exported.
            GVariant* reply = bus.call(owner.c_str(), ITEM_PATH, "org.freedesktop.DBus.Properties", "Get",
                                       g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Id"), false);
            if (reply) {
                g_variant_unref(reply);
            }
            return reply != nullptr;
        });
    }

    // The indicator exports its menu's object after the item, and again after each new menu;
    // a tray host reads the layout once the object answers.
    bool wait_for_menu(const std::string& menu_path) {
        return spin_until([&] {
            // Depth 0 with no properties is the cheapest layout call that proves the menu object
            // answers.
            GVariant* reply = bus.call(owner.c_str(), menu_path.c_str(), "com.canonical.dbusmenu",
                                       "GetLayout", g_variant_new_parsed("(0, 0, @as [])"), false);
            if (reply) {
                g_variant_unref(reply);
            }
            return reply != nullptr;
        });
    }

    GVariant* item_properties() {
        GVariant* reply = bus.call(owner.c_str(), ITEM_PATH, "org.freedesktop.DBus.Properties", "GetAll",
                                   g_variant_new("(s)", "org.kde.StatusNotifierItem"));
        // GetAll answers one dictionary of properties, and the caller unrefs what this returns.
        GVariant* all = g_variant_get_child_value(reply, 0);
        g_variant_unref(reply);
        return all;
    }

    // The icon file the item names, decoded, so the test sees the pixels a host would. It
    // is named by its absolute path, with no icon theme path.
    RgbaImage exported_icon(GVariant* all) {
        const std::string theme_path = property(all, "IconThemePath");
        EXPECT_TRUE(theme_path.empty() || theme_path == "<missing>") << theme_path;
        fs::path file = property(all, "IconName");
        EXPECT_TRUE(file.is_absolute()) << file;
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        auto decoded = decode_png_rgba(bytes);
        EXPECT_TRUE(decoded) << file << ": " << (decoded ? "" : decoded.error());
        // An empty image is returned on failure, so the pixel comparison fails instead of the test
        // aborting.
        return decoded ? decoded.value() : RgbaImage{};
    }

    BusClient bus;
    std::string owner;
    GDBusConnection* m_own = nullptr;
};

TEST_F(AppIndicatorTrayTest, ExportsIconTooltipAndMenuAndDeliversClicks) {
    NorvStatus status;
    status.overall_status = "not_ready";
    status.active_interfaces = 5;
    status.total_messages_processed = 321;
    // An error rate of 2.46 yields a pass rate of 97.54, expected as "97.5" below. recent_alerts 0
    // selects "No recent alerts".
    status.error_rate = 2.46;
    status.recent_alerts = 0;

    std::vector<std::string> clicked;
    AppIndicatorTray tray;
    // The setup starts as create_tray does: gray icon, no status, not paused and the connecting
    // tooltip. Clicks are recorded by menu id.
    TrayIconSetup setup{TRAY_ID, icon("tray-gray.png"), tray_menu(std::nullopt, false),
                        TRAY_CONNECTING_TOOLTIP, [&](const std::string& id) { clicked.push_back(id); }};
    ASSERT_TRUE(tray.create(std::move(setup)));
    // exists matches only the id that was created.
    EXPECT_TRUE(tray.exists("norv-tray"));
    EXPECT_FALSE(tray.exists("other"));
    ASSERT_TRUE(wait_for_item());

    GVariant* all = item_properties();
    EXPECT_EQ(property(all, "Id"), "norv-tray");
    EXPECT_EQ(property(all, "Status"), "Active");
    EXPECT_EQ(property(all, "Title"), "Norv - Connecting...");
    EXPECT_EQ(exported_icon(all).rgba, icon("tray-gray.png").rgba);
    std::string menu_path = property(all, "Menu");
    g_variant_unref(all);

    ASSERT_TRUE(wait_for_menu(menu_path));
    auto entries = read_menu(bus, owner, menu_path);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].label, "Status: Disconnected");
    EXPECT_FALSE(entries[0].enabled);
    EXPECT_EQ(entries[1].label, "No data");
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_EQ(entries[2].type, "separator");
    EXPECT_EQ(entries[3].label, "Open Dashboard");
    EXPECT_EQ(entries[4].label, "Settings...");
    EXPECT_EQ(entries[5].type, "separator");
    EXPECT_EQ(entries[6].label, "Pause Monitoring");
    EXPECT_EQ(entries[7].label, "Quit Norv");

    // Sends a dbusmenu click on the Settings entry, using its exported numeric id. The handler
    // must receive the string id "settings".
    GVariant* reply =
        bus.call(owner.c_str(), menu_path.c_str(), "com.canonical.dbusmenu", "Event",
                 g_variant_new("(isvu)", entries[4].id, "clicked", g_variant_new_string(""), 0u));
    if (reply) {
        g_variant_unref(reply);
    }
    ASSERT_TRUE(spin_until([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, (std::vector<std::string>{"settings"}));

    // A redraw replaces icon, tooltip and menu.
    ASSERT_TRUE(tray.set_icon(TRAY_ID, icon("tray-red.png")));
    // The tooltip is exported as both Title and IconAccessibleDesc, and both are checked below.
    ASSERT_TRUE(tray.set_tooltip(TRAY_ID, tray_tooltip(status, HealthState::Red)));
    // Paused turns the pause item's label to "Resume Monitoring".
    ASSERT_TRUE(tray.set_menu(TRAY_ID, tray_menu(status, true)));
    spin_until([] { return false; }, std::chrono::seconds(0));

    all = item_properties();
    EXPECT_EQ(property(all, "Title"), "Norv: 5 interfaces healthy, 321 messages today");
    EXPECT_EQ(property(all, "IconAccessibleDesc"), "Norv: 5 interfaces healthy, 321 messages today");
    EXPECT_EQ(exported_icon(all).rgba, icon("tray-red.png").rgba);
    // The menu path is read again, because the indicator exports its menu object anew after a new
    // menu.
    menu_path = property(all, "Menu");
    g_variant_unref(all);
    ASSERT_TRUE(wait_for_menu(menu_path));
    entries = read_menu(bus, owner, menu_path);
    ASSERT_EQ(entries.size(), 8u);
    // The menu protocol marks mnemonics with "_" and writes a plain underscore as "__", so
    // a host shows the status word exactly as the Bridge sent it.
    EXPECT_EQ(entries[0].label, "Status: not__ready | Interfaces: 5 | Messages: 321 | Pass: 97.5%");
    EXPECT_EQ(entries[1].label, "No recent alerts");
    EXPECT_EQ(entries[6].label, "Resume Monitoring");

    // Calls for an id that was never created fail, and a second create with the same id is
    // refused.
    EXPECT_FALSE(tray.set_tooltip("other", "x"));
    EXPECT_FALSE(tray.create(TrayIconSetup{TRAY_ID, icon("tray-gray.png"), {}, "", {}}));
}

} // namespace
} // namespace norv
