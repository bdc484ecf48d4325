#pragma once

#include "core/result.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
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

    // A peer has this long to send its whole message, and the message this many bytes.
    static constexpr int PEER_DEADLINE_MS = 2000;
    static constexpr std::size_t PEER_MESSAGE_CAP = std::size_t(1) << 20;
    // At most this many peers are read at once; later ones wait for a free place.
    static constexpr std::size_t MAX_PEERS = 16;
    // A later launch waits this long in all for the running instance to take its message.
    static constexpr int HAND_OVER_DEADLINE_MS = 10000;

private:
    struct Peer;

    SingleInstance(int lock_fd, int listen_fd, std::string socket_path);
    void watch_listener();
    // Takes one waiting peer; answers false once the bound of peers read at once is reached.
    bool accept_peer();
    // Reads what the peer has sent so far without blocking; answers false once it is done.
    bool read_peer(Peer& peer);
    void finish_peer(Peer* peer, bool complete);

    int m_lock_fd;
    int m_listen_fd;
    std::string m_socket_path;
    Handler m_handler;
    unsigned m_source = 0;
    std::set<Peer*> m_peers;
    bool m_closing = false;
};

} // namespace norv
