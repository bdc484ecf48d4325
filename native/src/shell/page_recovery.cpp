/*
 * Decides from when each page load began and how its process ended whether the window reloads,
 * stops or does nothing, and builds the texts shown afterwards. PageRecovery keeps the time of the
 * latest load and a count of reloads that followed quick endings. on_page_loading sets the time,
 * on_page_ended reads and updates both, and on_reload_asked clears the count and the stopped
 * state. The notice script and the stopped page depend only on the end reason, and the stopped
 * page's one link points at the given reload address.
 */
#include "shell/page_recovery.hpp"

#include "core/json.hpp"

namespace norv {

namespace {

// Replaces &, <, > and the double quote with their entities, so reload_uri cannot end the
// double-quoted href of the stopped page. Every other byte is copied as it is. The reserve is only
// a lower bound, since each entity makes the output longer.
std::string html_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The notice's look is set through the element's style object rather than markup, which
// the page's content policy would refuse. It sits above the status bar, over everything,
// and stays until dismissed; should the page's own rendering drop it, it is put back.
constexpr std::string_view NOTICE_SCRIPT = R"JS((function (text) {
  var shown = document.querySelector('[data-norv-notice="page-reloaded"]');
  if (shown) shown.remove();
  var box = document.createElement("div");
  box.setAttribute("role", "status");
  box.setAttribute("data-norv-notice", "page-reloaded");
  var s = box.style;
  s.position = "fixed"; s.left = "50%"; s.bottom = "40px"; s.transform = "translateX(-50%)";
  s.zIndex = "2147483647"; s.display = "flex"; s.alignItems = "center"; s.gap = "12px";
  s.padding = "8px 12px"; s.borderRadius = "6px"; s.background = "#1f2937"; s.color = "#f9fafb";
  s.font = "13px system-ui, sans-serif"; s.boxShadow = "0 4px 16px rgba(0, 0, 0, 0.35)";
  var label = document.createElement("span");
  label.textContent = text;
  var dismiss = document.createElement("button");
  dismiss.type = "button";
  dismiss.textContent = "Dismiss";
  var d = dismiss.style;
  d.font = "inherit"; d.color = "inherit"; d.background = "transparent"; d.cursor = "pointer";
  d.border = "1px solid rgba(249, 250, 251, 0.4)"; d.borderRadius = "4px"; d.padding = "2px 8px";
  var dismissed = false;
  function place() {
    if (!dismissed && document.body && !box.isConnected) document.body.appendChild(box);
  }
  var watch = new MutationObserver(place);
  dismiss.addEventListener("click", function () {
    dismissed = true;
    watch.disconnect();
    box.remove();
  });
  box.append(label, dismiss);
  place();
  watch.observe(document.documentElement, { childList: true });
  if (document.body) watch.observe(document.body, { childList: true });
}))JS";

} // namespace

void PageRecovery::on_page_loading(Clock::time_point now) { m_loaded = now; }

PageRecoveryStep PageRecovery::on_page_ended(PageEndReason reason, Clock::time_point now) {
    // When the shell ends the process itself, the window neither reloads nor counts the ending
    // toward a stop, and the count and stopped state are left as they were.
    if (reason == PageEndReason::EndedByShell) {
        return PageRecoveryStep::Nothing;
    }
    // Once stopped, every later ending other than the shell's own keeps the stopped page until
    // on_reload_asked clears the flag.
    if (m_stopped) {
        return PageRecoveryStep::ShowStopped;
    }
    // A process that ended before any load began ended soon after it, too.
    const bool quick = !m_loaded || now - *m_loaded < QUICK_END;
    // With QUICK_END at 120 s and MAX_QUICK_RELOADS at 3, a load at 0 s that ends at 30 s raises
    // the count to 1 and reloads. Two more such endings raise it to 3, and the fourth quick ending
    // finds 3 and stops. An ending 200 s after its load resets the count to 0 and reloads.
    if (!quick) {
        m_quick_reloads = 0;
    } else if (m_quick_reloads >= MAX_QUICK_RELOADS) {
        m_stopped = true;
        return PageRecoveryStep::ShowStopped;
    } else {
        ++m_quick_reloads;
    }
    // The reload begins now; the load it starts may report itself a moment later.
    m_loaded = now;
    return PageRecoveryStep::Reload;
}

void PageRecovery::on_reload_asked() {
    m_quick_reloads = 0;
    m_stopped = false;
}

std::string page_reloaded_notice(PageEndReason reason) {
    return reason == PageEndReason::OutOfMemory ? "Norv's window ran out of memory and was reloaded."
                                                : "Norv's window stopped unexpectedly and was reloaded.";
}

std::string page_reloaded_notice_script(PageEndReason reason) {
    // Appends a call of the script's function with the notice as a JSON string literal, so the
    // text reaches the script as a string argument and not as code.
    return std::string(NOTICE_SCRIPT) + "(" + to_json_text(Json(page_reloaded_notice(reason))) + ");";
}

std::string page_stopped_html(PageEndReason reason, std::string_view reload_uri) {
    // Crashed and EndedByShell both read as stopping unexpectedly; only OutOfMemory has its own
    // wording.
    const std::string what =
        reason == PageEndReason::OutOfMemory ? "ran out of memory" : "stopped unexpectedly";
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Norv</title><style>"
           "body{margin:0;display:flex;align-items:center;justify-content:center;height:100vh;"
           "font:14px system-ui,sans-serif;background:#111827;color:#f9fafb}"
           "main{max-width:32rem;padding:24px}h1{font-size:18px;margin:0 0 8px}"
           "a{display:inline-block;margin-top:16px;padding:6px 14px;border-radius:6px;"
           "background:#2563eb;color:#fff;text-decoration:none}</style></head><body>"
           "<main data-norv-notice=\"page-stopped\"><h1>Norv's window stopped</h1>"
           "<p>Its page " +
           what +
           " several times in a row, so Norv no longer reloads it by itself. Monitoring and "
           "notifications go on.</p><a href=\"" +
           html_escaped(reload_uri) + "\">Reload</a></main></body></html>";
}

} // namespace norv
