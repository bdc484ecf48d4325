#include "platform/linux/posix_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/prctl.h>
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

std::string errno_text(int error) { return std::strerror(error); }

// What the child runs, prepared before the fork: after it, the child makes only
// async-signal-safe calls.
struct ForkPlan {
    const char* program;
    // An open program file to start instead of `program`'s path, or -1.
    int program_fd;
    bool program_is_script;
    char* const* argv;
    char* const* envp;
    int log_fd;
};

// Runs in the forked child: it dies with the spawner's process, starts with no signal blocked
// and SIGPIPE at its default (the runtime's threads block every signal and the web view
// ignores SIGPIPE, and a child inherits both), writes its output to the log, then becomes the
// program. A failure is reported as its errno through `error_fd`.
[[noreturn]] void exec_child(const ForkPlan& plan, pid_t parent, int error_fd) {
    int error = 0;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        error = errno;
    } else if (::getppid() != parent) {
        // The parent died before the signal was armed; nobody is left to supervise this child.
        ::_exit(127);
    }
    if (error == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dfl, nullptr);
        if (plan.log_fd >= 0 &&
            (::dup2(plan.log_fd, STDOUT_FILENO) < 0 || ::dup2(plan.log_fd, STDERR_FILENO) < 0)) {
            error = errno;
        }
    }
    if (error == 0 && plan.program_fd >= 0) {
        // The kernel hands a script's interpreter its path under /dev/fd, which it opens after
        // the exec, so the handle must stay open across it; a binary's need not, and must not
        // linger in the child.
        if (plan.program_is_script && ::fcntl(plan.program_fd, F_SETFD, 0) != 0) {
            error = errno;
        } else {
            ::fexecve(plan.program_fd, plan.argv, plan.envp);
            error = errno;
        }
    } else if (error == 0) {
        ::execve(plan.program, plan.argv, plan.envp);
        error = errno;
    }
    ssize_t written;
    do {
        written = ::write(error_fd, &error, sizeof error);
    } while (written < 0 && errno == EINTR);
    ::_exit(127);
}

Result<pid_t> fork_and_exec(const ForkPlan& plan) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return make_error(errno_text(errno));
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        exec_child(plan, parent, pipe_fds[1]);
    }
    const int fork_error = errno;
    ::close(pipe_fds[1]);
    if (pid < 0) {
        ::close(pipe_fds[0]);
        return make_error(errno_text(fork_error));
    }
    // The pipe closes on a successful exec; otherwise it carries the child's errno.
    int child_error = 0;
    ssize_t n;
    do {
        n = ::read(pipe_fds[0], &child_error, sizeof child_error);
    } while (n < 0 && errno == EINTR);
    ::close(pipe_fds[0]);
    if (n == sizeof child_error) {
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        return make_error(errno_text(child_error));
    }
    return pid;
}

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

PosixProcessSpawner::PosixProcessSpawner() : m_thread([this] { run(); }) {}

PosixProcessSpawner::~PosixProcessSpawner() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PosixProcessSpawner::run() {
    // Signals meant for the process are handled elsewhere, never on this thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) {
            return;
        }
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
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

    int log_fd = -1;
    if (!options.output_path.empty()) {
        log_fd = ::open(options.output_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (log_fd < 0) {
            return make_error("cannot open " + options.output_path + ": " + errno_text(errno));
        }
    }

    // The child points its standard streams at the log before the exec, so the program file
    // must not sit on one of them.
    int program_fd = -1;
    if (options.program_file) {
        program_fd = ::fcntl(options.program_file->native_handle(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (program_fd < 0) {
            const int error = errno;
            if (log_fd >= 0) {
                ::close(log_fd);
            }
            return make_error(errno_text(error));
        }
    }
    const bool program_is_script = options.program_file && options.program_file->is_script();
    const ForkPlan plan{
        options.program.c_str(), program_fd, program_is_script, argv.data(), envp.data(), log_fd};
    std::optional<Result<pid_t>> outcome;
    std::condition_variable done;
    {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back([&] {
            auto forked = fork_and_exec(plan);
            std::lock_guard job_lock(m_mutex);
            outcome.emplace(std::move(forked));
            done.notify_all();
        });
        m_changed.notify_all();
        done.wait(lock, [&] { return outcome.has_value(); });
    }
    if (log_fd >= 0) {
        ::close(log_fd);
    }
    if (program_fd >= 0) {
        ::close(program_fd);
    }
    if (!*outcome) {
        return make_error(outcome->error());
    }
    return std::unique_ptr<ChildProcess>(std::make_unique<PosixChildProcess>(outcome->value()));
}

} // namespace norv
