#pragma once

#include "core/result.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norv {

// One running instance per user. The first launch holds a lock file and listens on a
// Unix socket (mode 0600) under $XDG_RUNTIME_DIR; later launches hand their arguments and
// working folder to it and end. Peers of another user are refused.
class SingleInstance {
public:
    using Handler = std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;
    enum class Role { Primary, HandedOver };

    ~SingleInstance();

    // Elects this process or hands over to the running one. Concurrent launches elect one.
    static Result<Role> acquire(const std::string& app_id, const std::vector<std::string>& args,
                                std::unique_ptr<SingleInstance>& primary_out);

    // Starts accepting hand-overs on the GLib main context; `handler` runs there.
    void listen(Handler handler);

private:
    SingleInstance(int lock_fd, int listen_fd, std::string socket_path);
    void accept_peer();

    int m_lock_fd;
    int m_listen_fd;
    std::string m_socket_path;
    Handler m_handler;
    unsigned m_source = 0;
};

} // namespace norv
