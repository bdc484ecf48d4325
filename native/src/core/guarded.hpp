#pragma once

#include <mutex>
#include <utility>

namespace norv {

// One field of a managed state with its own lock. The lock is held only for the copy,
// swap or short edit done inside these members, never across a wait.
template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    void set(T value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

    // Runs `fn` with the lock held and returns what it returns. `fn` must not block.
    template <typename Fn>
    auto with(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        return std::forward<Fn>(fn)(m_value);
    }

    template <typename Fn>
    auto with(Fn&& fn) const {
        std::lock_guard lock(m_mutex);
        return std::forward<Fn>(fn)(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

} // namespace norv
