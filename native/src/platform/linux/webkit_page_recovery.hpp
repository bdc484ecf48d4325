#pragma once

#include "shell/page_recovery.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace norv {

// Brings the window's page back when the web process that runs it ends, whatever ended it,
// and says so on the page once it is back; a page that keeps ending stops on a plain page
// with a link that loads it again.
class WebKitPageRecovery {
public:
    WebKitPageRecovery(WebKitWebView* view, std::string start_uri,
                       std::function<bool(const char*)> is_app_uri);
    ~WebKitPageRecovery();
    WebKitPageRecovery(const WebKitPageRecovery&) = delete;
    WebKitPageRecovery& operator=(const WebKitPageRecovery&) = delete;

private:
    static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

    // Where the stopped page stands: not shown, being loaded, or in view.
    enum class Stopped { No, Loading, Shown };

    WebKitWebView* m_view;
    std::string m_start_uri;
    std::function<bool(const char*)> m_is_app_uri;
    PageRecovery m_policy;
    // Why the page was last reloaded, until the reloaded page has loaded and shown the notice.
    std::optional<PageEndReason> m_notice;
    Stopped m_stopped = Stopped::No;
};

} // namespace norv
