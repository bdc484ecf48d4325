#pragma once

#include "asset_table.hpp"
#include "platform/threads.hpp"
#include "shell/shell.hpp"

namespace norv {

inline constexpr int STARTUP_FAILURE_EXIT_CODE = 101;
inline constexpr std::size_t CONFIG_THREAD_STACK_BYTES = 8 * 1024 * 1024;

// Assembles the application on `shell` in one chain and runs it. Returns the exit code.
int run_norv(Shell& shell, const AssetTable& assets, IconDecoder load_default_icon);

} // namespace norv
