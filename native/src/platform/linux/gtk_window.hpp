#pragma once

#include "app_context.hpp"
#include "commands/command_call.hpp"
#include "platform/linux/webkit_downloads.hpp"
#include "platform/linux/webkit_page_recovery.hpp"
#include "platform/window.hpp"
#include "shell/page_call.hpp"
#include "shell/window_events.hpp"
#include "shell/window_state_file.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace norv {

struct GtkWebWindowOptions {
    const AppContext* context = nullptr;
    std::string run_key;
    // The account service's host name, which the page shows on its sign-in screen.
    std::string account_host;
    bool automation = false;
    std::function<void(PageCall, std::shared_ptr<CommandReply>)> on_page_call;
    std::function<void(Window&, WindowEvent&)> on_window_event;
    std::function<void()> on_state_changed;
    std::function<void()> on_automation_closed;
    // Where the page's downloads go and how the user hears of them; none refuses them.
    const PageDownloads* downloads = nullptr;
};

// The one application window: a GTK window without decorations holding a WebKit view that
// shows the packed pages under the application's own secure scheme.
class GtkWebWindow : public Window {
public:
    static constexpr const char* SCHEME = "norv";
    static constexpr const char* ORIGIN = "norv://app";

    explicit GtkWebWindow(GtkWebWindowOptions options);
    ~GtkWebWindow() override;

    const std::string& label() const override { return m_label; }
    int web_view_count() const override { return m_view ? 1 : 0; }
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_focus() override;
    bool is_visible() const override;
    std::string title() const override { return gtk_window_get_title(GTK_WINDOW(m_window)); }
    Result<void> minimize() override;
    Result<void> toggle_maximize() override;
    bool is_maximized() const override;
    Result<void> start_dragging() override;
    Result<void> request_close() override;

    // Restores a saved geometry, kept on the monitors there are now.
    void apply_geometry(const WindowGeometry& saved);
    WindowGeometry geometry() const;
    void load_start_page();
    // The address the window starts on.
    std::string start_uri() const;
    // Delivers an event to the page; call on the event loop's thread.
    void dispatch_event(const std::string& event, const OrderedJson& payload);
    bool is_app_uri(const char* uri) const;
    WebKitWebView* view() const { return m_view; }

private:
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_configure_event(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);

    void handle_message(JSCValue* value, WebKitScriptMessageReply* reply);
    void install_page_scripts(WebKitUserContentManager* manager);

    GtkWebWindowOptions m_options;
    std::string m_label;
    // The origin of the application's own page: the packed pages, or the development server.
    std::string m_page_origin;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitWebContext* m_web_context = nullptr;
    std::unique_ptr<WebKitDownloads> m_downloads;
    std::unique_ptr<WebKitPageRecovery> m_recovery;
    bool m_maximized = false;
    bool m_fullscreen = false;
    // The last size and position while neither maximized nor full screen.
    WindowGeometry m_normal;
    guint32 m_last_button_time = 0;
    GdkEventButton m_last_press{};
    bool m_has_press = false;
};

} // namespace norv
