#include "platform/linux/libnotify_notifier.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace norv {
namespace {

constexpr const char* SERVICE_NAME = "org.freedesktop.Notifications";
constexpr const char* SERVICE_PATH = "/org/freedesktop/Notifications";

constexpr const char* SERVICE_XML = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

struct Received {
    std::string app_name;
    std::string summary;
    std::string body;
};

// A notification server on the private session bus, served from its own thread and
// main context so the notifier's blocking calls can reach it.
class FakeNotificationServer {
public:
    FakeNotificationServer() {
        std::promise<bool> ready;
        auto owned = ready.get_future();
        m_thread = std::thread([this, &ready] { serve(ready); });
        m_owned = owned.get();
    }

    ~FakeNotificationServer() {
        g_main_loop_quit(m_loop);
        m_thread.join();
    }

    bool owned() const { return m_owned; }

    void set_capabilities(std::vector<std::string> capabilities) {
        std::lock_guard lock(m_mutex);
        m_capabilities = std::move(capabilities);
    }

    std::vector<Received> received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    // Waits until `count` notices have arrived, or a few seconds have passed.
    std::vector<Received> wait_for(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto got = received(); got.size() >= count) {
                return got;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return received();
    }

    // A stalled server takes calls and answers none of them until it is released, as one
    // stopped with SIGSTOP does until SIGCONT.
    void stall() {
        std::lock_guard lock(m_mutex);
        m_stalled = true;
    }

    void release() {
        g_main_context_invoke(
            m_context,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<FakeNotificationServer*>(data);
                std::vector<std::pair<GDBusMethodInvocation*, std::string>> held;
                {
                    std::lock_guard lock(self->m_mutex);
                    self->m_stalled = false;
                    held.swap(self->m_held);
                }
                for (auto& [invocation, method] : held) {
                    self->answer(invocation, method, g_dbus_method_invocation_get_parameters(invocation));
                }
                return G_SOURCE_REMOVE;
            },
            this);
    }

private:
    void serve(std::promise<bool>& ready) {
        GMainContext* context = g_main_context_new();
        m_context = context;
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(SERVICE_XML, nullptr);
        static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection, SERVICE_PATH, node->interfaces[0], &vtable, this,
                                          nullptr, nullptr);
        // Takes the name over from any server the bus may have started on its own.
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", SERVICE_NAME, 0x2u | 0x4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        guint32 result = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
        }
        ready.set_value(result == 1);
        g_main_loop_run(m_loop);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                          GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<FakeNotificationServer*>(data);
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_stalled) {
                self->m_held.emplace_back(invocation, method);
                return;
            }
        }
        self->answer(invocation, method, parameters);
    }

    void answer(GDBusMethodInvocation* invocation, const std::string& name, GVariant* parameters) {
        if (name == "GetCapabilities") {
            GVariantBuilder caps;
            g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
            std::lock_guard lock(m_mutex);
            for (const auto& cap : m_capabilities) {
                g_variant_builder_add(&caps, "s", cap.c_str());
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
        } else if (name == "Notify") {
            const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
            guint32 replaces = 0;
            g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                          nullptr, nullptr, nullptr);
            {
                std::lock_guard lock(m_mutex);
                m_received.push_back({app, summary, body});
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "fake", "norv", "1", "1.2"));
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    std::vector<std::string> m_capabilities;
    bool m_stalled = false;
    std::vector<std::pair<GDBusMethodInvocation*, std::string>> m_held;
    GMainContext* m_context = nullptr;
    std::thread m_thread;
    GMainLoop* m_loop = nullptr;
    bool m_owned = false;
    std::mutex m_mutex;
    std::vector<Received> m_received;
};

// A bus of the tests' own: on the shared one a real notification server may already hold
// the name. It stays up until the process ends, because libnotify keeps its connection for
// the life of the process; GLib's watcher stops the daemon then.
void use_private_bus() {
    static GTestDBus* bus = [] {
        GTestDBus* created = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(created);
        return created;
    }();
    (void)bus;
}

TEST(LibnotifyNotifier, ShowsTitleAndBodyUnderTheNameNorv) {
    struct Case {
        std::vector<std::string> capabilities;
        std::string expected_body;
    };
    const std::string summary = "Lab <ADT> feed & 3 rejects";
    const std::vector<Case> cases = {
        // A plain-text server gets the summary exactly as the Bridge sent it.
        {{"body", "persistence"}, summary},
        // A markup server gets it escaped, so it still displays exactly as sent.
        {{"body", "body-markup"}, "Lab &lt;ADT&gt; feed &amp; 3 rejects"},
    };
    use_private_bus();
    FakeNotificationServer server;
    ASSERT_TRUE(server.owned()) << "could not take the notification service name on the test's bus";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        server.set_capabilities(cases[i].capabilities);
        // A notifier asks a server for its capabilities once, so each case starts its own.
        LibnotifyNotifier notifier;
        auto shown = notifier.show("Norv: Critical Alert", summary);
        ASSERT_TRUE(shown) << shown.error();
        auto received = server.wait_for(i + 1);
        ASSERT_EQ(received.size(), i + 1);
        EXPECT_EQ(received[i].app_name, "Norv");
        EXPECT_EQ(received[i].summary, "Norv: Critical Alert");
        EXPECT_EQ(received[i].body, cases[i].expected_body);
    }
}

TEST(LibnotifyNotifier, CutsALongTitleAndBodyToAFewKilobytesAtACharacterBoundary) {
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string at_cap(NOTICE_TEXT_CAP, 'a');
    // 4,092 bytes of "b" and then euro signs: the cut at 4,093 bytes falls inside the first one.
    const std::string split = std::string(NOTICE_TEXT_CAP - 4, 'b') + euro + euro;
    const std::string huge(std::size_t(16) << 20, 'c');
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Lab feed rejects", "Lab feed rejects"},
        {at_cap, at_cap},
        {at_cap + "a", std::string(NOTICE_TEXT_CAP - 3, 'a') + ellipsis},
        {split, std::string(NOTICE_TEXT_CAP - 4, 'b') + ellipsis},
        {huge, std::string(NOTICE_TEXT_CAP - 3, 'c') + ellipsis},
    };
    use_private_bus();
    FakeNotificationServer server;
    ASSERT_TRUE(server.owned()) << "could not take the notification service name on the test's bus";
    server.set_capabilities({"body"});
    LibnotifyNotifier notifier;
    for (const auto& c : cases) {
        auto shown = notifier.show(c.text, c.text);
        ASSERT_TRUE(shown) << shown.error();
    }
    auto received = server.wait_for(cases.size());
    ASSERT_EQ(received.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_LE(received[i].summary.size(), NOTICE_TEXT_CAP) << i;
        EXPECT_EQ(received[i].summary, cases[i].expected) << i;
        EXPECT_EQ(received[i].body, cases[i].expected) << i;
    }
}

TEST(LibnotifyNotifier, AServerThatStopsAnsweringNeverHoldsTheCaller) {
    use_private_bus();
    FakeNotificationServer server;
    ASSERT_TRUE(server.owned()) << "could not take the notification service name on the test's bus";
    server.set_capabilities({"body"});
    server.stall();
    LibnotifyNotifier notifier;
    // The first notice holds the worker in a call the server does not answer; the rest
    // wait behind it, up to the bound, and each caller gets its answer at once.
    const std::size_t accepted = LibnotifyNotifier::MAX_WAITING + 1;
    for (std::size_t i = 0; i < accepted; ++i) {
        const auto started = std::chrono::steady_clock::now();
        auto shown = notifier.show("Norv: Warning", "notice " + std::to_string(i));
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(shown) << i << ": " << shown.error();
        EXPECT_LT(took, std::chrono::milliseconds(100)) << i;
        if (i == 0) {
            // Lets the worker take the first notice, so it is no longer waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    auto refused = notifier.show("Norv: Warning", "one too many");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("not answering"), std::string::npos) << refused.error();
    EXPECT_TRUE(server.received().empty());

    // Once the server answers again, every accepted notice arrives, in order.
    server.release();
    auto received = server.wait_for(accepted);
    ASSERT_EQ(received.size(), accepted);
    for (std::size_t i = 0; i < accepted; ++i) {
        EXPECT_EQ(received[i].body, "notice " + std::to_string(i));
    }
}

} // namespace
} // namespace norv
