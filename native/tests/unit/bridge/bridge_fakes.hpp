#pragma once

#include "unit/fakes/scripted_http_client.hpp"

#include "platform/http_client.hpp"
#include "platform/process.hpp"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace norv::testing {

// A child that ends after a given number of status queries, or when killed.
class ScriptedChild : public ChildProcess {
public:
    struct Script {
        int pid = 4242;
        // Status queries answered "running" before the exit below is reported; -1 never.
        int running_queries = -1;
        ExitStatus exit{std::optional<int>(0), std::nullopt};
    };

    ScriptedChild(Script script, std::shared_ptr<std::atomic<int>> kills)
        : m_script(std::move(script)), m_kills(std::move(kills)) {}

    int pid() const override { return m_script.pid; }
    Result<void> kill() override {
        ++*m_kills;
        if (!m_ended) {
            m_ended = ExitStatus{std::nullopt, std::optional<int>(9)};
        }
        return ok();
    }
    Result<ExitStatus> wait() override {
        if (!m_ended) {
            m_ended = m_script.exit;
        }
        return *m_ended;
    }
    std::optional<ExitStatus> try_wait() override {
        if (!m_ended && m_script.running_queries >= 0 && m_queries++ >= m_script.running_queries) {
            m_ended = m_script.exit;
        }
        return m_ended;
    }

private:
    Script m_script;
    std::shared_ptr<std::atomic<int>> m_kills;
    int m_queries = 0;
    std::optional<ExitStatus> m_ended;
};

// Hands out scripted children and records what it was asked to start.
class ScriptedSpawner : public ProcessSpawner {
public:
    Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions& options) override {
        std::lock_guard lock(m_mutex);
        m_spawned.push_back(options);
        if (fail_with) {
            return make_error(*fail_with);
        }
        ScriptedChild::Script script = next;
        script.pid = next.pid + static_cast<int>(m_spawned.size()) - 1;
        return std::unique_ptr<ChildProcess>(std::make_unique<ScriptedChild>(script, kills));
    }
    std::vector<SpawnOptions> requests() const {
        std::lock_guard lock(m_mutex);
        return m_spawned;
    }

    // The script of the next child; each child's pid is one more than the last one's.
    ScriptedChild::Script next;
    std::optional<std::string> fail_with;
    std::shared_ptr<std::atomic<int>> kills = std::make_shared<std::atomic<int>>(0);

private:
    mutable std::mutex m_mutex;
    std::vector<SpawnOptions> m_spawned;
};

// Answers requests with a function and records them.
using ScriptedHttp = ScriptedHttpClient;

// The answer of a Bridge with the given process id.
inline HttpResponse identity_response(std::uint32_t pid, int status = 200) {
    HttpResponse response;
    response.status = status;
    response.headers = {{"X-Corvane-Bridge", "Corvane.Bridge"},
                        {"X-Corvane-Bridge-Pid", std::to_string(pid)}};
    return response;
}

} // namespace norv::testing
