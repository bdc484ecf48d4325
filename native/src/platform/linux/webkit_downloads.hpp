#pragma once

#include "core/json.hpp"
#include "shell/page_downloads.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <set>
#include <string>

namespace norv {

// Saves the files the application's own page downloads (a link to one of its blob:
// addresses, or a data: address) through WebKit's download machinery, into the folder and
// under the name PageDownloads chooses. The page hears "download-started", then
// "download-finished" or "download-failed", each carrying the blob: address it clicked.
// Every other download is cancelled. Lives on the event loop's thread.
class WebKitDownloads {
public:
    using EmitFn = std::function<void(const std::string& event, const OrderedJson& payload)>;

    WebKitDownloads(WebKitWebContext* context, WebKitWebView* view, std::string page_origin,
                    const PageDownloads* downloads, EmitFn emit);
    ~WebKitDownloads();
    WebKitDownloads(const WebKitDownloads&) = delete;
    WebKitDownloads& operator=(const WebKitDownloads&) = delete;

    // True for the addresses a page download may take: a blob: of the page's own origin,
    // or a data: address.
    static bool is_page_download_uri(const std::string& page_origin, const char* uri);
    bool is_page_download_uri(const char* uri) const { return is_page_download_uri(m_page_origin, uri); }

private:
    struct Record;

    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer self);
    static void on_failed(WebKitDownload* download, GError* error, gpointer self);
    static void on_finished(WebKitDownload* download, gpointer self);

    void fail(WebKitDownload* download, Record& record, const std::string& message);
    OrderedJson payload_for(const Record& record) const;

    WebKitWebContext* m_context;
    WebKitWebView* m_view;
    std::string m_page_origin;
    const PageDownloads* m_downloads;
    EmitFn m_emit;
    gulong m_started_handler = 0;
    // Downloads of the page still running, each holding a reference.
    std::set<WebKitDownload*> m_running;
};

} // namespace norv
