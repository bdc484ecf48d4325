#include "platform/linux/webkit_downloads.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace norv {

// What one download of the page has come to. Attached to its WebKitDownload.
struct WebKitDownloads::Record {
    std::string url;
    std::string suggested_name;
    std::filesystem::path destination;
    // Set once the page and the user have heard the outcome, so it is told only once.
    bool settled = false;
};

namespace {

constexpr const char* RECORD_KEY = "norv-download";

std::string request_uri(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

} // namespace

WebKitDownloads::WebKitDownloads(WebKitWebContext* context, WebKitWebView* view, std::string page_origin,
                                 const PageDownloads* downloads, EmitFn emit)
    : m_context(context), m_view(view), m_page_origin(std::move(page_origin)), m_downloads(downloads),
      m_emit(std::move(emit)) {
    m_started_handler =
        g_signal_connect(m_context, "download-started", G_CALLBACK(on_download_started), this);
}

WebKitDownloads::~WebKitDownloads() {
    if (m_started_handler) {
        g_signal_handler_disconnect(m_context, m_started_handler);
    }
    // Downloads still running keep their WebKit objects; they must no longer reach this one.
    for (WebKitDownload* download : m_running) {
        g_signal_handlers_disconnect_by_data(download, this);
        g_object_unref(download);
    }
}

bool WebKitDownloads::is_page_download_uri(const std::string& page_origin, const char* uri) {
    if (!uri) {
        return false;
    }
    const std::string_view text(uri);
    const std::string own_blob = "blob:" + page_origin + "/";
    return text.starts_with(own_blob) || text.starts_with("data:");
}

void WebKitDownloads::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<WebKitDownloads*>(self);
    const std::string url = request_uri(download);
    // Only what the application's own page asked to save is saved; nothing else is written.
    if (webkit_download_get_web_view(download) != downloads->m_view ||
        !downloads->is_page_download_uri(url.c_str())) {
        webkit_download_cancel(download);
        return;
    }
    auto* record = new Record{url, {}, {}, false};
    g_object_set_data_full(G_OBJECT(download), RECORD_KEY, record,
                           [](gpointer data) { delete static_cast<Record*>(data); });
    downloads->m_running.insert(WEBKIT_DOWNLOAD(g_object_ref(download)));
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), self);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), self);
    downloads->m_emit("download-started", downloads->payload_for(*record));
}

gboolean WebKitDownloads::on_decide_destination(WebKitDownload* download, gchar* suggested_name,
                                                gpointer self) {
    auto* downloads = static_cast<WebKitDownloads*>(self);
    auto* record = static_cast<Record*>(g_object_get_data(G_OBJECT(download), RECORD_KEY));
    if (!record) {
        webkit_download_cancel(download);
        return TRUE;
    }
    record->suggested_name = suggested_name ? suggested_name : "";
    auto destination = downloads->m_downloads->choose_destination(record->suggested_name);
    if (!destination) {
        downloads->fail(download, *record, destination.error());
        webkit_download_cancel(download);
        return TRUE;
    }
    record->destination = *destination;
    // The name was reserved as an empty file of our own, which the download now fills.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, record->destination.c_str());
    return TRUE;
}

void WebKitDownloads::on_failed(WebKitDownload* download, GError* error, gpointer self) {
    auto* downloads = static_cast<WebKitDownloads*>(self);
    if (auto* record = static_cast<Record*>(g_object_get_data(G_OBJECT(download), RECORD_KEY))) {
        downloads->fail(download, *record, error && error->message ? error->message : "unknown error");
    }
}

void WebKitDownloads::on_finished(WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<WebKitDownloads*>(self);
    auto* record = static_cast<Record*>(g_object_get_data(G_OBJECT(download), RECORD_KEY));
    // A failed download also ends with "finished"; it was told at "failed".
    if (record && !record->settled) {
        record->settled = true;
        downloads->m_downloads->report_saved(record->destination);
        OrderedJson payload = downloads->payload_for(*record);
        payload["fileName"] = record->destination.filename().string();
        payload["path"] = record->destination.string();
        downloads->m_emit("download-finished", payload);
    }
    if (downloads->m_running.erase(download) > 0) {
        g_signal_handlers_disconnect_by_data(download, self);
        g_object_unref(download);
    }
}

void WebKitDownloads::fail(WebKitDownload*, Record& record, const std::string& message) {
    if (record.settled) {
        return;
    }
    record.settled = true;
    // Whatever was reserved or half written is not a file the user asked for.
    if (!record.destination.empty()) {
        std::error_code ec;
        std::filesystem::remove(record.destination, ec);
    }
    m_downloads->report_failed(record.suggested_name, message);
    OrderedJson payload = payload_for(record);
    payload["message"] = message;
    m_emit("download-failed", payload);
}

OrderedJson WebKitDownloads::payload_for(const Record& record) const {
    OrderedJson payload = OrderedJson::object();
    // The page matches events by the blob: address it clicked; a data: address can be
    // megabytes long and is not sent back.
    payload["url"] =
        std::string_view(record.url).starts_with("blob:") ? OrderedJson(record.url) : OrderedJson(nullptr);
    return payload;
}

} // namespace norv
