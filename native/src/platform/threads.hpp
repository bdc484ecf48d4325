#pragma once

#include "core/result.hpp"

#include <cstddef>

namespace norv {

// Runs `fn` on a new thread whose stack is reserved at `stack_bytes`, and waits for it.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes, void (*fn)(void*), void* arg);

} // namespace norv
