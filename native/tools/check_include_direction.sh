#!/usr/bin/env bash
# Keeps the shell's layers pointing one way. A file may include headers of its own layer
# and of the layers below it, never above:
#
#   core  <-  platform (the interfaces)  <-  config  <-  subsystems  <-  shell
#         <-  platform/linux, platform/headless  <-  main
#
# The subsystems (app, commands, bridge, health, notifications, tray, auth, relay, session)
# form one layer and may include each other. The two adapters never include each other, and
# they reach the subsystems only through the shell: an adapter includes no subsystem header
# but the command call types the page channel carries (ADAPTER_SUBSYSTEM_HEADERS). Whatever
# else an adapter needs from a subsystem, main works out and hands it in.
# It also keeps header names leading to code: every source file has a header of the same
# name (platform/posix/x.cpp holds the POSIX body of platform/x.hpp), and a header without a
# source file is one of the declaration-only headers below. Outside platform/linux and
# platform/posix no source calls the system directly: the POSIX headers are refused there.
#
# Usage: check_include_direction.sh <native folder>. Prints every offending line; fails on any.
set -euo pipefail
NATIVE="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$NATIVE"

# Headers that hold only types, interfaces, templates or inline code.
DECLARATION_ONLY=(
  src/core/barrier.hpp src/core/guarded.hpp src/core/result.hpp
  src/platform/credential_store.hpp src/platform/deep_links.hpp src/platform/notifier.hpp
  src/platform/opener.hpp src/platform/platform.hpp src/platform/system.hpp src/platform/tray.hpp
  src/platform/ui_loop.hpp src/platform/window.hpp
  src/auth/auth_state.hpp src/commands/rate_limit_state.hpp src/notifications/notification_state.hpp
  src/session/session_state.hpp src/session/unix_time.hpp
  src/shell/shell.hpp
  config/page_scripts.hpp
)
# Sources that carry a part of another file's header, or none at all.
SOURCE_EXCEPTIONS=(
  src/main/main.cpp             # the program's entry
  src/core/url_parser_path.cpp  # the path states of core/url_parser.hpp
)
# The only subsystem headers an adapter may include.
ADAPTER_SUBSYSTEM_HEADERS=(commands/command_call.hpp)
# Headers the build generates, at the bottom of the order.
GENERATED=(build_settings.hpp)

# Sets RANK and NAME to the layer of a path relative to native/ (or to src/ for an include).
layer_of() {
  case "$1" in
    core/*) RANK=0 NAME=core ;;
    platform/linux/*) RANK=5 NAME=platform/linux ;;
    platform/headless/*) RANK=5 NAME=platform/headless ;;
    platform/posix/*) RANK=1 NAME=platform ;;
    platform/*) RANK=1 NAME=platform ;;
    config/*) RANK=2 NAME=config ;;
    app/* | commands/* | bridge/* | health/* | notifications/* | tray/* | auth/* | relay/* | session/*)
      RANK=3 NAME=subsystems ;;
    shell/*) RANK=4 NAME=shell ;;
    main/*) RANK=6 NAME=main ;;
    *) RANK="?" NAME=unknown ;;
  esac
}

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

while IFS= read -r file; do
  rel="${file#src/}"
  layer_of "$rel"
  own_rank="$RANK" own_name="$NAME"
  if [[ "$own_rank" == "?" ]]; then
    fail "$file: in no known layer"
    continue
  fi
  while IFS= read -r hit; do
    line="${hit%%:*}"
    target="${hit#*:}"
    target="${target#*\"}"
    target="${target%%\"*}"
    if [[ "$target" != */* ]]; then
      if [[ " ${GENERATED[*]} " == *" $target "* ]]; then
        continue
      elif [[ -f "config/$target" ]]; then
        target="config/$target"
      else
        fail "$file:$line: includes \"$target\", which is in no known layer"
        continue
      fi
    fi
    layer_of "$target"
    rank="$RANK" name="$NAME"
    if [[ "$rank" == "?" ]]; then
      fail "$file:$line: includes \"$target\", which is in no known layer"
    elif ((rank > own_rank)); then
      fail "$file:$line: $own_name includes \"$target\" from $name, a layer above it"
    elif ((rank == own_rank)) && [[ "$name" != "$own_name" ]]; then
      fail "$file:$line: $own_name includes \"$target\" from the other adapter, $name"
    elif [[ "$own_name" == platform/linux || "$own_name" == platform/headless ]] && [[ "$name" == subsystems ]] &&
      [[ " ${ADAPTER_SUBSYSTEM_HEADERS[*]} " != *" $target "* ]]; then
      fail "$file:$line: $own_name includes \"$target\" from the subsystems; main hands an adapter what it needs"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find src config -name '*.cpp' -o -name '*.hpp' | sort)

while IFS= read -r hit; do
  fail "$hit: a system header outside the platform adapters"
done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(pthread|unistd|fcntl|dirent|poll|spawn|termios|pwd|dlfcn|netdb)\.h>|^[[:space:]]*#[[:space:]]*include[[:space:]]*<(sys|netinet|arpa)/' \
  $(find src config -name '*.cpp' -o -name '*.hpp' | grep -vE '^src/platform/(linux|posix)/' | sort) || true)

while IFS= read -r source; do
  [[ " ${SOURCE_EXCEPTIONS[*]} " == *" $source "* ]] && continue
  header="${source%.cpp}.hpp"
  # The POSIX bodies of platform/ headers sit in platform/posix/.
  [[ "$source" == src/platform/posix/* ]] && header="src/platform/${header#src/platform/posix/}"
  [[ -f "$header" ]] || fail "$source: no header of the same name"
done < <(find src config -name '*.cpp' | sort)
while IFS= read -r header; do
  [[ " ${DECLARATION_ONLY[*]} " == *" $header "* ]] && continue
  [[ -f "${header%.hpp}.cpp" || -f "src/platform/posix/$(basename "${header%.hpp}").cpp" && "$header" == src/platform/* ]] ||
    fail "$header: no source file of the same name"
done < <(find src config -name '*.hpp' | sort)

if ((failures)); then
  echo "include-direction: $failures problem(s)"
  exit 1
fi
echo "include-direction: every include follows the layers"
