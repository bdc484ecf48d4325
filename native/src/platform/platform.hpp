#pragma once

#include "platform/credential_store.hpp"
#include "platform/deep_links.hpp"
#include "platform/http_client.hpp"
#include "platform/notifier.hpp"
#include "platform/opener.hpp"
#include "platform/process.hpp"
#include "platform/system.hpp"
#include "platform/tray.hpp"
#include "platform/ui_loop.hpp"
#include "platform/window.hpp"

namespace norv {

// The outside world as the subsystems see it. An adapter (Linux, headless) owns the
// objects; these are borrowed pointers that live as long as the process.
struct Platform {
    UiLoop* ui = nullptr;
    WindowHost* windows = nullptr;
    EventSink* events = nullptr;
    Tray* tray = nullptr;
    Notifier* notifier = nullptr;
    CredentialStore* credentials = nullptr;
    Opener* opener = nullptr;
    ProcessSpawner* processes = nullptr;
    HttpClient* http = nullptr;
    Environment* env = nullptr;
    Paths* paths = nullptr;
    Clock* clock = nullptr;
    DeepLinks* deep_links = nullptr;
};

} // namespace norv
