#include "platform/linux/posix_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace norv {

namespace {

ExitStatus exit_status_from(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) {
        status.code = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        status.signal = WTERMSIG(raw);
    }
    return status;
}

std::string errno_text(int error) {
    return std::strerror(error);
}

// posix_spawn's attributes and file actions, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        m_attr_ok = ::posix_spawnattr_init(&m_attr) == 0;
        m_actions_ok = ::posix_spawn_file_actions_init(&m_actions) == 0;
    }
    ~SpawnSetup() {
        if (m_attr_ok) {
            ::posix_spawnattr_destroy(&m_attr);
        }
        if (m_actions_ok) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The runtime's threads block every signal, and a child inherits the mask; it starts
    // with none blocked and with SIGPIPE at its default instead.
    int reset_signals() {
        if (!m_attr_ok || !m_actions_ok) {
            return ENOMEM;
        }
        sigset_t none;
        sigset_t defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        int rc = ::posix_spawnattr_setsigmask(&m_attr, &none);
        if (rc == 0) {
            rc = ::posix_spawnattr_setsigdefault(&m_attr, &defaults);
        }
        if (rc == 0) {
            rc = ::posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        }
        return rc;
    }

    int redirect_output(int fd) {
        int rc = ::posix_spawn_file_actions_adddup2(&m_actions, fd, STDOUT_FILENO);
        if (rc == 0) {
            rc = ::posix_spawn_file_actions_adddup2(&m_actions, fd, STDERR_FILENO);
        }
        return rc;
    }

    posix_spawnattr_t* attr() { return &m_attr; }
    posix_spawn_file_actions_t* actions() { return &m_actions; }

private:
    posix_spawnattr_t m_attr{};
    posix_spawn_file_actions_t m_actions{};
    bool m_attr_ok = false;
    bool m_actions_ok = false;
};

} // namespace

PosixChildProcess::~PosixChildProcess() {
    if (!m_status) {
        int raw = 0;
        (void)::waitpid(m_pid, &raw, WNOHANG);
    }
}

Result<void> PosixChildProcess::kill() {
    if (m_status) {
        return make_error("the process has already ended");
    }
    if (::kill(m_pid, SIGKILL) != 0) {
        return make_error(errno_text(errno));
    }
    return ok();
}

Result<ExitStatus> PosixChildProcess::wait() {
    if (m_status) {
        return *m_status;
    }
    int raw = 0;
    pid_t rc;
    do {
        rc = ::waitpid(m_pid, &raw, 0);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        return make_error(errno_text(errno));
    }
    m_status = exit_status_from(raw);
    return *m_status;
}

std::optional<ExitStatus> PosixChildProcess::try_wait() {
    if (m_status) {
        return m_status;
    }
    int raw = 0;
    pid_t rc;
    do {
        rc = ::waitpid(m_pid, &raw, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        return std::nullopt;
    }
    // A child that can no longer be waited for is gone; its status is unknown.
    m_status = rc < 0 ? ExitStatus{} : exit_status_from(raw);
    return m_status;
}

Result<std::unique_ptr<ChildProcess>> PosixProcessSpawner::spawn(const SpawnOptions& options) {
    std::vector<std::string> args;
    args.push_back(options.program);
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> entries;
    for (const auto& [name, value] : options.environment) {
        entries.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    SpawnSetup setup;
    if (int rc = setup.reset_signals(); rc != 0) {
        return make_error(errno_text(rc));
    }
    int log_fd = -1;
    if (!options.output_path.empty()) {
        log_fd = ::open(options.output_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (log_fd < 0) {
            return make_error("cannot open " + options.output_path + ": " + errno_text(errno));
        }
        if (int rc = setup.redirect_output(log_fd); rc != 0) {
            ::close(log_fd);
            return make_error(errno_text(rc));
        }
    }

    pid_t pid = 0;
    int rc =
        ::posix_spawn(&pid, options.program.c_str(), setup.actions(), setup.attr(), argv.data(), envp.data());
    if (log_fd >= 0) {
        ::close(log_fd);
    }
    if (rc != 0) {
        return make_error(errno_text(rc));
    }
    return std::unique_ptr<ChildProcess>(std::make_unique<PosixChildProcess>(pid));
}

} // namespace norv
