#include "platform/linux/webkit_page_recovery.hpp"

#include <iostream>

namespace norv {

namespace {

PageEndReason end_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return PageEndReason::OutOfMemory;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return PageEndReason::EndedByShell;
    default:
        return PageEndReason::Crashed;
    }
}

} // namespace

WebKitPageRecovery::WebKitPageRecovery(WebKitWebView* view, std::string start_uri,
                                       std::function<bool(const char*)> is_app_uri)
    : m_view(view), m_start_uri(std::move(start_uri)), m_is_app_uri(std::move(is_app_uri)) {
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_terminated), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
}

WebKitPageRecovery::~WebKitPageRecovery() {
    // The view outlives this object only while the window is taken down, when its process
    // ends with it and nothing is to be brought back.
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void WebKitPageRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer self) {
    auto* recovery = static_cast<WebKitPageRecovery*>(self);
    const PageEndReason why = end_reason(reason);
    // Quitting ends the main loop before the view goes; a process ended then stays ended.
    if (gtk_main_level() == 0) {
        return;
    }
    const PageRecoveryStep step = recovery->m_policy.on_page_ended(why, PageRecovery::Clock::now());
    if (step == PageRecoveryStep::Nothing) {
        return;
    }
    const char* what = why == PageEndReason::OutOfMemory ? "ran out of memory" : "crashed";
    if (step == PageRecoveryStep::ShowStopped) {
        std::cerr << "Norv: the window's web process " << what << " again; the window stops until reloaded"
                  << std::endl;
        recovery->m_notice.reset();
        recovery->m_stopped = Stopped::Loading;
        const std::string html = page_stopped_html(why, recovery->m_start_uri);
        webkit_web_view_load_alternate_html(recovery->m_view, html.c_str(), recovery->m_start_uri.c_str(),
                                            nullptr);
        return;
    }
    std::cerr << "Norv: the window's web process " << what << "; reloading the page" << std::endl;
    recovery->m_notice = why;
    recovery->m_stopped = Stopped::No;
    // The page comes back where it was, unless it was somewhere only the shell puts it.
    const char* uri = webkit_web_view_get_uri(recovery->m_view);
    if (uri && recovery->m_is_app_uri(uri)) {
        webkit_web_view_reload(recovery->m_view);
    } else {
        webkit_web_view_load_uri(recovery->m_view, recovery->m_start_uri.c_str());
    }
}

void WebKitPageRecovery::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* recovery = static_cast<WebKitPageRecovery*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        if (recovery->m_stopped == Stopped::Shown) {
            // The user followed the stopped page's link: the page is asked for afresh.
            recovery->m_stopped = Stopped::No;
            recovery->m_policy.on_reload_asked();
        }
        // How long the page lasts is counted from here; the stopped page's own load is not
        // a load of the page.
        if (recovery->m_stopped == Stopped::No) {
            recovery->m_policy.on_page_loading(PageRecovery::Clock::now());
        }
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    if (recovery->m_stopped == Stopped::Loading) {
        recovery->m_stopped = Stopped::Shown;
        return;
    }
    if (recovery->m_notice && recovery->m_is_app_uri(webkit_web_view_get_uri(recovery->m_view))) {
        const std::string script = page_reloaded_notice_script(*recovery->m_notice);
        recovery->m_notice.reset();
        webkit_web_view_evaluate_javascript(recovery->m_view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    }
}

} // namespace norv
