#include "platform/linux/single_instance.hpp"

#include "core/json.hpp"

#include <glib-unix.h>
#include <glib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

Result<int> connect_to(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return make_error(std::strerror(errno));
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        ::close(fd);
        return make_error(std::strerror(err));
    }
    return fd;
}

bool write_all(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string read_all(int fd, std::size_t limit) {
    std::string data;
    char buffer[4096];
    while (data.size() < limit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

std::string current_dir() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : ".";
}

} // namespace

SingleInstance::SingleInstance(int lock_fd, int listen_fd, std::string socket_path)
    : m_lock_fd(lock_fd), m_listen_fd(listen_fd), m_socket_path(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
    if (m_source) {
        g_source_remove(m_source);
    }
    ::close(m_listen_fd);
    ::unlink(m_socket_path.c_str());
    ::close(m_lock_fd);
}

Result<SingleInstance::Role> SingleInstance::acquire(const std::string& app_id, const std::vector<std::string>& args,
                                                     std::unique_ptr<SingleInstance>& primary_out) {
    const std::string dir = runtime_dir();
    const std::string lock_path = dir + "/" + app_id + ".lock";
    const std::string socket_path = dir + "/" + app_id + ".sock";
    const std::string message = to_json_text(Json{{"args", args}, {"cwd", current_dir()}});

    // A primary that is still starting holds the lock before its socket exists, so a
    // later launch retries for a while before it gives up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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
                if (fd >= 0) ::close(fd);
                ::close(lock_fd);
                return make_error("cannot listen for other launches: " + std::string(std::strerror(err)));
            }
            ::chmod(socket_path.c_str(), 0600);
            primary_out.reset(new SingleInstance(lock_fd, fd, socket_path));
            return Role::Primary;
        }
        ::close(lock_fd);
        if (auto fd = connect_to(socket_path)) {
            bool sent = write_all(*fd, message);
            ::shutdown(*fd, SHUT_WR);
            // The running instance answers once it has taken the message.
            std::string ack = read_all(*fd, 16);
            ::close(*fd);
            if (sent && ack == "ok") {
                return Role::HandedOver;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return make_error("another instance holds the lock but does not answer");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SingleInstance::listen(Handler handler) {
    m_handler = std::move(handler);
    m_source = g_unix_fd_add(
        m_listen_fd, G_IO_IN,
        [](int, GIOCondition, gpointer self) -> gboolean {
            static_cast<SingleInstance*>(self)->accept_peer();
            return G_SOURCE_CONTINUE;
        },
        this);
}

void SingleInstance::accept_peer() {
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        return;
    }
    // A local peer of our own user sends a small message and closes its side at once.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    auto message = parse_json(read_all(fd, 1 << 20));
    std::vector<std::string> args;
    std::string cwd;
    if (message && message->is_object()) {
        if (auto found = message->find("args"); found != message->end() && found->is_array()) {
            for (const auto& arg : *found) {
                if (arg.is_string()) {
                    args.push_back(arg.get<std::string>());
                }
            }
        }
        if (auto found = message->find("cwd"); found != message->end() && found->is_string()) {
            cwd = found->get<std::string>();
        }
    }
    write_all(fd, "ok");
    ::close(fd);
    if (m_handler && message) {
        m_handler(args, cwd);
    }
}

} // namespace norv
