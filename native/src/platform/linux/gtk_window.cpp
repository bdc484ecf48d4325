/*
 * Builds the single application window from a GTK toplevel holding a WebKit view, and links the
 * page inside it to the native side. The constructor wires a web context that serves the app
 * scheme through on_scheme_request, injects the page scripts, sends page messages through
 * handle_message to on_page_call, and, in on_decide_policy, blocks navigation away from the origin
 * that origin_of computes. GTK signal handlers keep m_maximized, m_fullscreen and m_normal
 * current, so geometry() can report them and apply_geometry can restore them. Every callback gets
 * this as user data, so the object must outlive the view, window and context it creates.
 */
#include "platform/linux/gtk_window.hpp"

#include "platform/linux/webkit_footprint.hpp"

#include "shell/asset_server.hpp"
#include "shell/page_script_fill.hpp"
#include "shell/window_placement.hpp"

#include "build_settings.hpp"

#include <libsoup/soup.h>

#include <string_view>

namespace norv {

namespace {

// Answers a page call through WebKit's reply object. Answers may come from any thread;
// they travel to the event loop's thread, where the reply object lives.
class ScriptReply : public CommandReply {
public:
    // Takes its own references to the reply and the JavaScript context, so both stay valid after
    // the signal handler returns; the destructor drops them.
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(JSC_CONTEXT(g_object_ref(context))) {}
    ~ScriptReply() override {
        webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
    }

protected:
    // Each delivery takes fresh references into a heap Job, because this ScriptReply may be
    // destroyed before the callback runs. With a null context, g_main_context_invoke targets the
    // default main context, and it runs the callback at once when the caller already owns that
    // context.
    void deliver(bool success, const std::string& json_text) override {
        struct Job {
            WebKitScriptMessageReply* reply;
            JSCContext* context;
            std::string envelope;
        };
        auto* job = new Job{webkit_script_message_reply_ref(m_reply), JSC_CONTEXT(g_object_ref(m_context)),
                            reply_envelope(success, json_text)};
        g_main_context_invoke(
            nullptr,
            [](gpointer data) -> gboolean {
                auto* pending = static_cast<Job*>(data);
                // The reply is always a JavaScript string holding the envelope text built by
                // reply_envelope.
                JSCValue* value = jsc_value_new_string(pending->context, pending->envelope.c_str());
                webkit_script_message_reply_return_value(pending->reply, value);
                g_object_unref(value);
                webkit_script_message_reply_unref(pending->reply);
                g_object_unref(pending->context);
                delete pending;
                // Runs once; the Job and its references are released above before returning.
                return G_SOURCE_REMOVE;
            },
            job);
    }

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

std::string origin_of(const char* uri) {
    if (!uri) {
        return {};
    }
    // Only the scheme and the authority make the origin. The rest may hold what the parser
    // refuses to decode ("%00", "%zz", bytes that are not UTF-8), and must not make an
    // address of the page's own look foreign.
    std::string_view text(uri);
    std::size_t authority_end = std::string_view::npos;
    if (const auto separator = text.find("://"); separator != std::string_view::npos) {
        // The authority ends at the first '/', '?' or '#' after the "://"; with none,
        // authority_end stays npos and the whole text is kept.
        authority_end = text.find_first_of("/?#", separator + 3);
    }
    const std::string head(text.substr(0, authority_end));
    GUri* parsed = g_uri_parse(head.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) {
        return {};
    }
    std::string origin = std::string(g_uri_get_scheme(parsed)) + "://";
    if (const char* host = g_uri_get_host(parsed)) {
        origin += host;
    }
    if (g_uri_get_port(parsed) > 0) {
        origin += ":" + std::to_string(g_uri_get_port(parsed));
    }
    g_uri_unref(parsed);
    return origin;
}

} // namespace

GtkWebWindow::GtkWebWindow(GtkWebWindowOptions options) : m_options(std::move(options)) {
    const AppContext& context = *m_options.context;
    const WindowConfig& config = context.main_window_config();
    m_label = config.label;
    // is_app_uri compares every address against this origin: the development server's origin in
    // development builds, the fixed ORIGIN otherwise.
    m_page_origin = build::DEVELOPMENT ? origin_of(context.config.dev_url.c_str()) : ORIGIN;

    m_web_context = new_lean_web_context();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context);
    // Registering the scheme as secure lets its pages use secure-context features, and enabling
    // CORS lets them make cross-origin fetches under the scheme.
    webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
    // No destroy notify is given; the handler reads this, so the context must not outlive the
    // window.
    webkit_web_context_register_uri_scheme(m_web_context, SCHEME, on_scheme_request, this, nullptr);
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_web_context, TRUE);
        g_signal_connect(m_web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    install_page_scripts(manager);
    // The signal's detail must match the handler name registered on the next line, or no message
    // reaches on_message.
    g_signal_connect(manager, "script-message-with-reply-received::norv", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "norv", nullptr);

    // The web context, content manager and automation flag are construct-time properties of the
    // view, so they are passed here rather than set later.
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context,
                                          "user-content-manager", manager, "is-controlled-by-automation",
                                          m_options.automation, nullptr));
    // The view keeps its own reference to the manager, so the local reference is dropped.
    g_object_unref(manager);
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    apply_footprint_settings(settings);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
    // Records each press so start_dragging can hand its button, root position and time to the
    // window manager; returning FALSE still lets WebKit receive the click.
    g_signal_connect(m_view, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                         auto* window = static_cast<GtkWebWindow*>(self);
                         window->m_last_press = *event;
                         window->m_has_press = true;
                         return FALSE;
                     }),
                     this);

    // Downloads are handled only when the options name a target; their progress reaches the page
    // as events through dispatch_event.
    if (m_options.downloads) {
        m_downloads = std::make_unique<WebKitDownloads>(
            m_web_context, m_view, m_page_origin, m_options.downloads,
            [this](const std::string& event, const OrderedJson& payload) { dispatch_event(event, payload); });
    }

    m_recovery = std::make_unique<WebKitPageRecovery>(m_view, start_uri(),
                                                      [this](const char* uri) { return is_app_uri(uri); });

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    // Only the minimum size is enforced; there is no maximum.
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_decorated(GTK_WINDOW(m_window), config.decorations);
    gtk_window_set_resizable(GTK_WINDOW(m_window), config.resizable);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state_event), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure_event), this);
    // Seeds the normal geometry with the configured size, so geometry() has one before any
    // configure-event arrives.
    m_normal.width = config.width;
    m_normal.height = config.height;

    if (context.default_window_icon) {
        const RgbaImage& icon = *context.default_window_icon;
        // The pixels are packed RGBA with 8 bits per channel, so each row is width * 4 bytes (a
        // 32-pixel icon has 128-byte rows). g_bytes_new copies the data; the pixbuf and the window
        // keep their own references, which is why both local ones are dropped.
        GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                                      int(icon.height), int(icon.width * 4));
        gtk_window_set_icon(GTK_WINDOW(m_window), pixbuf);
        g_object_unref(pixbuf);
        g_bytes_unref(bytes);
    }
    // Only the view is shown here; the toplevel stays hidden until show() is called.
    gtk_widget_show(GTK_WIDGET(m_view));
}

// Recovery and downloads hold the view and callbacks into this, so they go first. Destroying the
// toplevel then destroys the view inside it, and the context is released last.
GtkWebWindow::~GtkWebWindow() {
    m_recovery.reset();
    m_downloads.reset();
    if (m_window) {
        gtk_widget_destroy(m_window);
    }
    if (m_web_context) {
        g_object_unref(m_web_context);
    }
}

void GtkWebWindow::install_page_scripts(WebKitUserContentManager* manager) {
    const std::string dev_pattern = m_page_origin + "/*";
    const char* allow_list[] = {build::DEVELOPMENT ? dev_pattern.c_str() : "norv://app/*", nullptr};
    if (build::DEVELOPMENT) {
        // The development server sends no policy of its own; the development policy is
        // put in place before any of the page's scripts run.
        const std::string policy = m_options.context->config.development_csp.to_string();
        // The policy text is JSON-encoded, so it enters the script as one quoted string literal.
        // The meta element goes into head, or into the root element when there is no head yet at
        // document start.
        const std::string source =
            "(function(){var "
            "m=document.createElement('meta');m.httpEquiv='Content-Security-Policy';m.content=" +
            to_json_text(Json(policy)) + ";(document.head||document.documentElement).prepend(m);})();";
        WebKitUserScript* csp =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(manager, csp);
        webkit_user_script_unref(csp);
    }
    for (const auto& script : m_options.context->page_scripts) {
        // Each script has the run key, account host and message cap filled in. All are injected at
        // document start in the top frame only, so they run before the page's own scripts.
        const std::string source = fill_page_script(
            script.source, PageScriptFill{m_options.run_key, m_options.account_host, PAGE_MESSAGE_CAP});
        WebKitUserScript* user_script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(manager, user_script);
        webkit_user_script_unref(user_script);
    }
}

void GtkWebWindow::load_start_page() { webkit_web_view_load_uri(m_view, start_uri().c_str()); }

// In development the configured dev_url is returned unchanged and the page path is ignored.
std::string GtkWebWindow::start_uri() const {
    std::string page = m_options.context->main_window_config().url;
    // A folder's index file is served for the folder itself. Loading the folder keeps the
    // page's own address at "/", which its router reads as the home route; "/index.html"
    // would be taken for a route of that name.
    constexpr std::string_view INDEX = "index.html";
    if (page.ends_with(INDEX) &&
        (page.size() == INDEX.size() || page[page.size() - INDEX.size() - 1] == '/')) {
        page.resize(page.size() - INDEX.size());
    }
    return build::DEVELOPMENT ? m_options.context->config.dev_url : std::string(ORIGIN) + "/" + page;
}

// Compares whole origins, so any path, query or fragment on the address has no effect.
bool GtkWebWindow::is_app_uri(const char* uri) const { return origin_of(uri) == m_page_origin; }

// Serves the app's files for requests under the scheme; a request whose origin differs from the
// page origin fails with not-found.
void GtkWebWindow::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!window->is_app_uri(uri)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    // The query travels along: the page's router marks its data requests there.
    std::string target = path ? path : "/";
    const std::string_view full(uri);
    if (const auto query = full.find('?'); query != std::string_view::npos) {
        target += full.substr(query, full.find('#', query) - query);
    }
    AssetResponse asset = serve_asset(*window->m_options.context, target);
    // The body is copied into the GBytes, so the stream does not depend on asset once this
    // function returns.
    GBytes* bytes = g_bytes_new(asset.body.data(), asset.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(asset.body.size()));
    webkit_uri_scheme_response_set_status(response, guint(asset.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, asset.mime.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", asset.mime.c_str());
    for (const auto& [name, value] : asset.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    // The request holds the response from here on, so the local references to the response, stream
    // and bytes are released.
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Returning TRUE tells WebKit that the reply object will be answered, possibly later and from
// another thread through ScriptReply.
gboolean GtkWebWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) {
    static_cast<GtkWebWindow*>(self)->handle_message(value, reply);
    return TRUE;
}

void GtkWebWindow::handle_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    // The answer is made first, so every path, including a rejected message, sends the page a
    // reply.
    auto answer = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value));
    PageMessage message;
    // Marks whether the view is currently on the app's own origin; read_page_call receives this
    // with the text.
    message.from_app_page = is_app_uri(webkit_web_view_get_uri(m_view));
    // A message that is not a string leaves the text empty for read_page_call to judge.
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        message.text = text;
        g_free(text);
    }
    auto call = read_page_call(message, m_options.run_key);
    if (!call) {
        answer->reject(call.error());
        return;
    }
    m_options.on_page_call(std::move(*call), std::move(answer));
}

gboolean GtkWebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    // Requests to open new windows are always refused.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        // The page's own files (its blob: and data: addresses) are never shown, and saved
        // only when the page asks for a download (a link with a download name): WebKit
        // turns such a link into a download itself, which the download handler saves. Any
        // other navigation to them is dropped when its answer arrives, below.
        if (window->m_downloads && window->m_downloads->is_page_download_uri(uri)) {
            // FALSE leaves the decision to WebKit's default, letting a download link proceed.
            return FALSE;
        }
        // The window stays on the application's own origin; blank documents are harmless.
        if (!window->is_app_uri(uri) && !g_str_has_prefix(uri, "about:")) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    // A response for a page download address is refused, so it is never shown as a page; this
    // check runs only when downloads are enabled.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE && window->m_downloads) {
        WebKitURIRequest* request =
            webkit_response_policy_decision_get_request(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        if (window->m_downloads->is_page_download_uri(webkit_uri_request_get_uri(request))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

gboolean GtkWebWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    // The handler gets the event by reference and may set close_cancelled; returning TRUE then
    // stops GTK from destroying the window.
    WindowEvent event{WindowEventKind::CloseRequested, false};
    if (window->m_options.on_window_event) {
        window->m_options.on_window_event(*window, event);
    }
    if (window->m_options.on_state_changed) {
        window->m_options.on_state_changed();
    }
    return event.close_cancelled ? TRUE : FALSE;
}

gboolean GtkWebWindow::on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    // Hiding withdraws the window, and the window manager then drops its maximized and
    // fullscreen states; the state to keep and save is the one last shown.
    if (!(event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN)) {
        // A withdrawn state leaves both flags as they were, so a hidden window still reports the
        // state it was last shown with.
        window->m_maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
        window->m_fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    }
    if (window->m_options.on_state_changed) {
        window->m_options.on_state_changed();
    }
    return FALSE;
}

gboolean GtkWebWindow::on_configure_event(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    // Size and position are recorded only while the window is visible and in its normal state, so
    // a window restored from maximized returns to its earlier size.
    if (!window->m_maximized && !window->m_fullscreen && gtk_widget_get_visible(window->m_window)) {
        gtk_window_get_size(GTK_WINDOW(window->m_window), &window->m_normal.width, &window->m_normal.height);
        gtk_window_get_position(GTK_WINDOW(window->m_window), &window->m_normal.x, &window->m_normal.y);
    }
    if (window->m_options.on_state_changed) {
        window->m_options.on_state_changed();
    }
    return FALSE;
}

// Reports the application's name and version to the automation session.
void GtkWebWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Norv");
    webkit_application_info_set_version(info, 0, 2, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session's request for a new view is answered with this window's existing view, so
    // automation drives the one window.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* GtkWebWindow::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<GtkWebWindow*>(self)->m_view;
}

// Only an automation session reacts to the page closing its view; otherwise the signal is ignored.
void GtkWebWindow::on_view_close(WebKitWebView*, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    if (window->m_options.automation && window->m_options.on_automation_closed) {
        window->m_options.on_automation_closed();
    }
}

Result<void> GtkWebWindow::show() {
    gtk_widget_show(m_window);
    // Deiconifying brings back a minimized window as well as a hidden one.
    gtk_window_deiconify(GTK_WINDOW(m_window));
    return ok();
}

Result<void> GtkWebWindow::hide() {
    gtk_widget_hide(m_window);
    return ok();
}

Result<void> GtkWebWindow::set_focus() {
    gtk_window_present_with_time(GTK_WINDOW(m_window), GDK_CURRENT_TIME);
    // The view takes keyboard focus so key presses reach the page rather than the toplevel.
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    return ok();
}

bool GtkWebWindow::is_visible() const { return gtk_widget_get_visible(m_window); }

Result<void> GtkWebWindow::minimize() {
    gtk_window_iconify(GTK_WINDOW(m_window));
    return ok();
}

// Reads m_maximized, which changes only when the window manager's state event arrives, not when a
// request is made.
Result<void> GtkWebWindow::toggle_maximize() {
    if (m_maximized) {
        gtk_window_unmaximize(GTK_WINDOW(m_window));
    } else {
        gtk_window_maximize(GTK_WINDOW(m_window));
    }
    return ok();
}

bool GtkWebWindow::is_maximized() const { return m_maximized; }

Result<void> GtkWebWindow::start_dragging() {
    // Dragging needs a recorded press; before the first one, the call fails.
    if (!m_has_press) {
        return make_error("no mouse button is pressed");
    }
    gtk_window_begin_move_drag(GTK_WINDOW(m_window), int(m_last_press.button), int(m_last_press.x_root),
                               int(m_last_press.y_root), m_last_press.time);
    return ok();
}

Result<void> GtkWebWindow::request_close() {
    // Closes as a user would: GTK emits delete-event, so on_delete_event runs and the close can be
    // cancelled.
    gtk_window_close(GTK_WINDOW(m_window));
    return ok();
}

namespace {

// Work areas leave out panels and docks; with no display the list is empty.
std::vector<ScreenArea> monitor_work_areas(GtkWidget* window) {
    std::vector<ScreenArea> areas;
    GdkDisplay* display = gtk_widget_get_display(window);
    const int count = display ? gdk_display_get_n_monitors(display) : 0;
    for (int i = 0; i < count; ++i) {
        GdkRectangle area{};
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
        areas.push_back({area.x, area.y, area.width, area.height});
    }
    return areas;
}

} // namespace

void GtkWebWindow::apply_geometry(const WindowGeometry& saved) {
    // The monitors may have changed since the state was saved.
    const WindowGeometry geometry = place_on_screen(saved, monitor_work_areas(m_window));
    // m_normal is set at once, so geometry() returns the restored values even before a
    // configure-event arrives.
    m_normal = geometry;
    gtk_window_resize(GTK_WINDOW(m_window), geometry.width, geometry.height);
    gtk_window_move(GTK_WINDOW(m_window), geometry.x, geometry.y);
    gtk_window_set_decorated(GTK_WINDOW(m_window), geometry.decorated);
    // Maximizing and full screen come after the resize and move, so leaving either state returns
    // to the restored size and place.
    if (geometry.maximized) {
        gtk_window_maximize(GTK_WINDOW(m_window));
    }
    if (geometry.fullscreen) {
        gtk_window_fullscreen(GTK_WINDOW(m_window));
    }
}

WindowGeometry GtkWebWindow::geometry() const {
    WindowGeometry out = m_normal;
    out.maximized = m_maximized;
    out.fullscreen = m_fullscreen;
    // Visibility and decoration are read live from GTK; the other fields come from the tracked
    // state.
    out.visible = gtk_widget_get_visible(m_window);
    out.decorated = gtk_window_get_decorated(GTK_WINDOW(m_window));
    return out;
}

void GtkWebWindow::dispatch_event(const std::string& event, const OrderedJson& payload) {
    // The name and payload are both JSON-encoded, so each enters the script as a literal. The &&
    // makes the call do nothing when the page has not installed its internals object.
    std::string script = "window.__NORV_INTERNALS__&&window.__NORV_INTERNALS__.dispatchEvent(" +
                         to_json_text(Json(event)) + "," + to_json_text(payload) + ")";
    // No callback is given, so the script's result and any error are discarded.
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

} // namespace norv
