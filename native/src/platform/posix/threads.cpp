/*
 * Runs a function on a new pthread with a chosen stack size and joins it, so the caller blocks
 * until the function returns. thread_entry unpacks the function and argument pair passed to it.
 */
#include "platform/threads.hpp"

#include <cstring>
#include <pthread.h>
#include <utility>

namespace norv {

namespace {

extern "C" void* thread_entry(void* arg) {
    auto* call = static_cast<std::pair<void (*)(void*), void*>*>(arg);
    call->first(call->second);
    return nullptr;
}

} // namespace

Result<void> run_on_thread_with_stack(std::size_t stack_bytes, void (*fn)(void*), void* arg) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A size the system rejects, such as one below its minimum, leaves `rc` nonzero, so no thread
    // is created and the error is returned.
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    // Lives in this frame; it stays valid for the thread because the join below happens before the
    // frame ends.
    std::pair<void (*)(void*), void*> call{fn, arg};
    pthread_t thread;
    if (rc == 0) {
        rc = pthread_create(&thread, &attr, thread_entry, &call);
    }
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // pthread calls return the error number instead of setting errno, hence strerror(rc).
        return make_error(std::strerror(rc));
    }
    pthread_join(thread, nullptr);
    return ok();
}

} // namespace norv
