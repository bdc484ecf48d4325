#pragma once

#include "platform/notifier.hpp"

#include <cstddef>
#include <memory>

namespace norv {

// Desktop notifications through libnotify (the freedesktop notification service on the
// session bus), under the application name "Norv".
//
// libnotify's calls wait for the server's answer, up to 25 seconds each, and a server that
// has stopped answering would hold whichever thread called. So `show` only queues the
// notice and returns; one worker thread of its own owns every call to the server.
class LibnotifyNotifier : public Notifier {
public:
    LibnotifyNotifier();
    ~LibnotifyNotifier() override;
    LibnotifyNotifier(const LibnotifyNotifier&) = delete;
    LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

    // Queues the notice for the worker, its title and body cut to NOTICE_TEXT_CAP bytes each;
    // fails only when the queue is full.
    Result<void> show(const std::string& title, const std::string& body) override;

    // Notices waiting for a server that does not answer are bounded: past this many, a new
    // notice is refused rather than held.
    static constexpr std::size_t MAX_WAITING = 32;
    // At exit, the worker has this long to finish the notice it is sending.
    static constexpr int EXIT_GRACE_MS = 500;

    struct Worker;

private:
    std::shared_ptr<Worker> m_worker;
};

} // namespace norv
