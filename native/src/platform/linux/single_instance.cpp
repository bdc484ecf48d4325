#include "platform/linux/single_instance.hpp"

#include "core/json.hpp"

#include <glib-unix.h>
#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace norv {

namespace {

std::string runtime_dir() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        return dir;
    }
    std::string fallback = "/tmp/norv-" + std::to_string(::getuid());
    ::mkdir(fallback.c_str(), 0700);
    return fallback;
}

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads until the peer closes its side, `limit` bytes arrive or the deadline passes; the
// socket is non-blocking, so a peer that stops answering cannot hold the caller past it.
std::string read_until(int fd, std::size_t limit, Clock::time_point deadline) {
    std::string data;
    char buffer[4096];
    while (data.size() < limit) {
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - data.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wanted{fd, POLLIN, 0};
            const int wait = remaining_ms(deadline);
            if (wait == 0 || ::poll(&wanted, 1, wait) <= 0) {
                break;
            }
            continue;
        }
        if (n <= 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

// Connects without blocking: past the listen backlog of a running instance that has
// stopped taking connections, a blocking connect would wait with no end. A full backlog
// fails at once (EAGAIN), and the caller tries again until its deadline.
Result<int> connect_to(const std::string& path, Clock::time_point deadline) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return make_error(std::strerror(errno));
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (connected != 0 && errno == EINPROGRESS) {
        pollfd wanted{fd, POLLOUT, 0};
        int error = ETIMEDOUT;
        socklen_t length = sizeof error;
        if (::poll(&wanted, 1, remaining_ms(deadline)) > 0 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            return fd;
        }
        errno = error;
    }
    if (connected != 0) {
        int err = errno;
        ::close(fd);
        return make_error(std::strerror(err));
    }
    return fd;
}

bool write_until(int fd, const std::string& data, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wanted{fd, POLLOUT, 0};
            const int wait = remaining_ms(deadline);
            if (wait == 0 || ::poll(&wanted, 1, wait) <= 0) {
                return false;
            }
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string current_dir() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : ".";
}

} // namespace

SingleInstance::SingleInstance(int lock_fd, int listen_fd, std::string socket_path)
    : m_lock_fd(lock_fd), m_listen_fd(listen_fd), m_socket_path(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
    m_closing = true;
    if (m_source) {
        g_source_remove(m_source);
    }
    while (!m_peers.empty()) {
        finish_peer(*m_peers.begin(), false);
    }
    ::close(m_listen_fd);
    ::unlink(m_socket_path.c_str());
    ::close(m_lock_fd);
}

Result<SingleInstance::Role> SingleInstance::acquire(const std::string& app_id,
                                                     const std::vector<std::string>& args,
                                                     std::unique_ptr<SingleInstance>& primary_out) {
    const std::string dir = runtime_dir();
    const std::string lock_path = dir + "/" + app_id + ".lock";
    const std::string socket_path = dir + "/" + app_id + ".sock";
    const std::string message = to_json_text(Json{{"args", args}, {"cwd", current_dir()}});

    // A primary that is still starting holds the lock before its socket exists, so a
    // later launch retries for a while before it gives up.
    const auto deadline = Clock::now() + std::chrono::milliseconds(HAND_OVER_DEADLINE_MS);
    while (true) {
        int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock_fd < 0) {
            return make_error("cannot open the instance lock: " + std::string(std::strerror(errno)));
        }
        if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
            // Elected. Whatever socket is left belongs to a process that has ended.
            ::unlink(socket_path.c_str());
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, socket_path.c_str(), sizeof(addr.sun_path) - 1);
            mode_t old_mask = ::umask(0077);
            int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            ::umask(old_mask);
            if (fd < 0 || bound != 0 || ::listen(fd, 16) != 0) {
                int err = errno;
                if (fd >= 0)
                    ::close(fd);
                ::close(lock_fd);
                return make_error("cannot listen for other launches: " + std::string(std::strerror(err)));
            }
            ::chmod(socket_path.c_str(), 0600);
            primary_out.reset(new SingleInstance(lock_fd, fd, socket_path));
            return Role::Primary;
        }
        ::close(lock_fd);
        // The running instance reads no more than its cap from a launch and drops the rest
        // unanswered; a launch that carries more learns why at once instead of waiting out
        // the deadline.
        if (message.size() > PEER_MESSAGE_CAP) {
            return make_error("the link is too long: this launch would hand " +
                              std::to_string(message.size()) + " bytes to the running Norv, more than the " +
                              std::to_string(PEER_MESSAGE_CAP) + " it accepts");
        }
        if (auto fd = connect_to(socket_path, deadline)) {
            bool sent = write_until(*fd, message, deadline);
            ::shutdown(*fd, SHUT_WR);
            // The running instance answers once it has taken the message.
            std::string ack = sent ? read_until(*fd, 16, deadline) : std::string();
            ::close(*fd);
            if (sent && ack == "ok") {
                return Role::HandedOver;
            }
        }
        if (Clock::now() >= deadline) {
            return make_error("the running Norv did not answer within " +
                              std::to_string(HAND_OVER_DEADLINE_MS / 1000) + " seconds");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SingleInstance::listen(Handler handler) {
    m_handler = std::move(handler);
    watch_listener();
}

void SingleInstance::watch_listener() {
    m_source = g_unix_fd_add(
        m_listen_fd, G_IO_IN,
        [](int, GIOCondition, gpointer self) -> gboolean {
            return static_cast<SingleInstance*>(self)->accept_peer() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        this);
}

// One connected launch whose message is still arriving.
struct SingleInstance::Peer {
    SingleInstance* owner = nullptr;
    int fd = -1;
    std::string data;
    guint io_source = 0;
    guint deadline_source = 0;
};

bool SingleInstance::accept_peer() {
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return true;
    }
    ucred peer_credentials{};
    socklen_t length = sizeof peer_credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer_credentials, &length) != 0 ||
        peer_credentials.uid != ::getuid()) {
        ::close(fd);
        return true;
    }
    // The message is read as it arrives, between other work of the event loop, so a peer
    // that sends slowly or not at all never holds the window up; it is dropped at its
    // deadline.
    auto* peer = new Peer{this, fd, {}, 0, 0};
    m_peers.insert(peer);
    peer->io_source = g_unix_fd_add(
        fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](int, GIOCondition, gpointer data) -> gboolean {
            auto* peer = static_cast<Peer*>(data);
            return peer->owner->read_peer(*peer) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        peer);
    peer->deadline_source = g_timeout_add(
        PEER_DEADLINE_MS,
        [](gpointer data) -> gboolean {
            auto* peer = static_cast<Peer*>(data);
            peer->deadline_source = 0;
            peer->owner->finish_peer(peer, false);
            return G_SOURCE_REMOVE;
        },
        peer);
    // Each peer may hold up to a message's worth of memory. Past the bound, further launches
    // wait in the socket's backlog (and then retry) until a peer is done.
    if (m_peers.size() >= MAX_PEERS) {
        m_source = 0;
        return false;
    }
    return true;
}

bool SingleInstance::read_peer(Peer& peer) {
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(peer.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (n > 0 && peer.data.size() + std::size_t(n) <= PEER_MESSAGE_CAP) {
            peer.data.append(buffer, std::size_t(n));
            continue;
        }
        // The end of the message, a read error, or more than any launch sends.
        peer.io_source = 0;
        finish_peer(&peer, n == 0);
        return false;
    }
}

void SingleInstance::finish_peer(Peer* peer, bool complete) {
    if (peer->io_source) {
        g_source_remove(peer->io_source);
    }
    if (peer->deadline_source) {
        g_source_remove(peer->deadline_source);
    }
    m_peers.erase(peer);
    if (!m_source && !m_closing && m_peers.size() < MAX_PEERS) {
        watch_listener();
    }
    std::optional<Result<Json>> message;
    if (complete) {
        message = parse_json(peer->data);
        // Two bytes always fit in an empty socket buffer.
        (void)write_until(peer->fd, "ok", Clock::now());
    }
    ::close(peer->fd);
    delete peer;
    if (!message || !*message || !m_handler) {
        return;
    }
    std::vector<std::string> args;
    std::string cwd;
    const Json& value = **message;
    if (value.is_object()) {
        if (auto found = value.find("args"); found != value.end() && found->is_array()) {
            for (const auto& arg : *found) {
                if (arg.is_string()) {
                    args.push_back(arg.get<std::string>());
                }
            }
        }
        if (auto found = value.find("cwd"); found != value.end() && found->is_string()) {
            cwd = found->get<std::string>();
        }
    }
    m_handler(args, cwd);
}

} // namespace norv
