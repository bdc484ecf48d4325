// Opens one window with a bare WebKit web view, as Norv's window is sized, and times from
// its page a script message whose handler answers at once with a reply of the size of a
// small command answer. No application code runs on either side, so the figure is WebKit's
// own floor for a call from the page to the native side and back.
//
// usage: webkit_round_trip [calls]   prints "round trip: <milliseconds per call> ms"
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int WARM_UP_CALLS = 100;

int g_exit_code = 1;

constexpr std::string_view RESULT_PREFIX = "result:";

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        const std::string_view message(text);
        if (message.starts_with(RESULT_PREFIX)) {
            std::printf("round trip: %s ms\n", std::string(message.substr(RESULT_PREFIX.size())).c_str());
            std::fflush(stdout);
            g_exit_code = 0;
            gtk_main_quit();
        }
        g_free(text);
    }
    // The same envelope a command answer travels in.
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true,\"value\":\"Gray\"}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

std::string page(int calls) {
    // The page waits for its first frame, warms the channel up, then times the calls the
    // way Norv's page awaits a command: a JSON request out, a JSON answer parsed back.
    return "<!doctype html><html><body><script>"
           "const call = async () => JSON.parse(await window.webkit.messageHandlers.call.postMessage("
           "JSON.stringify({ cmd: 'get_health_state', kind: 'command', args: {} })));"
           "requestAnimationFrame(async () => {"
           "  for (let i = 0; i < " +
           std::to_string(WARM_UP_CALLS) +
           "; i++) await call();"
           "  const started = performance.now();"
           "  for (let i = 0; i < " +
           std::to_string(calls) +
           "; i++) await call();"
           "  const perCall = (performance.now() - started) / " +
           std::to_string(calls) +
           ";"
           "  window.webkit.messageHandlers.call.postMessage('result:' + perCall.toFixed(3));"
           "});"
           "</script></body></html>";
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-with-reply-received::call", G_CALLBACK(on_call), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "call", nullptr);

    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager, nullptr));
    g_object_unref(manager);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);

    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page(calls).c_str(), "about:blank");
    gtk_main();
    return g_exit_code;
}
