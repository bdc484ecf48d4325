#include "app/shutdown.hpp"

#include <future>
#include <thread>

namespace norv {

bool end_runtime(App& app, std::chrono::milliseconds limit) {
    app.state<BridgeState>().runs.supersede();
    app.runtime().stop();
    std::packaged_task<void()> join([&app] { app.end_runtime(); });
    auto joined = join.get_future();
    std::thread joiner(std::move(join));
    if (joined.wait_for(limit) != std::future_status::ready) {
        // The joiner stays blocked with the stuck task; the process ends around both.
        joiner.detach();
        return false;
    }
    joiner.join();
    return true;
}

} // namespace norv
