#pragma once

#include "platform/notifier.hpp"

#include <mutex>

namespace norv {

// Desktop notifications through libnotify (the freedesktop notification service on the
// session bus), under the application name "Norv".
class LibnotifyNotifier : public Notifier {
public:
    LibnotifyNotifier();
    ~LibnotifyNotifier() override;
    LibnotifyNotifier(const LibnotifyNotifier&) = delete;
    LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

    Result<void> show(const std::string& title, const std::string& body) override;

private:
    std::mutex m_mutex;
};

} // namespace norv
