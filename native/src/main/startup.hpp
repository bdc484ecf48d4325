#pragma once

#include "asset_table.hpp"
#include "shell/shell.hpp"

namespace norv {

inline constexpr int STARTUP_FAILURE_EXIT_CODE = 101;
inline constexpr std::size_t CONFIG_THREAD_STACK_BYTES = 8 * 1024 * 1024;

// Assembles the application on `shell` in one chain and runs it. Returns the exit code.
int run_norv(Shell& shell, const AssetTable& assets, IconDecoder load_default_icon);

// Runs `fn` on a new thread whose stack is reserved at `stack_bytes`, and waits for it.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes, void (*fn)(void*), void* arg);

} // namespace norv
