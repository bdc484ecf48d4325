#!/usr/bin/env bash
# Runs a command inside a private headless desktop: its own X server (Xvfb), its own
# session bus with an unlocked gnome-keyring, and temporary HOME and XDG folders, so
# nothing touches a real profile. Usage: scripts/with-desktop.sh <command> [args...]
set -euo pipefail

sandbox="$(mktemp -d /tmp/norv-desktop.XXXXXX)"
export HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/run" NO_AT_BRIDGE=1
export XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# Pick a free display number.
display=""
for n in $(seq 90 140); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=":$n"; break; fi
done
[[ -n "$display" ]] || { echo "with-desktop: no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$sandbox/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$sandbox"
}
trap cleanup EXIT
for _ in $(seq 1 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY="$display"
# Xvfb has no GPU: let WebKit paint on the CPU instead of through Mesa's software GL,
# whose GPU worker thread can crash the web process.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

# What the bus and the notification server it activated say as the desktop ends: the bus's
# own lines, and the server losing its bus name and its X connection (in GTK's words, or in
# Xlib's two lines when the X server goes first).
teardown_noise='dbus-daemon\[[0-9]+\]|SpiRegistry|^CRITICAL: \[dbus_cb_name_lost:[0-9]+\]|^X connection to :[0-9]+ broken|^XIO:  fatal IO error [0-9]+ .* on X server ":[0-9]+"|^ +after [0-9]+ requests \([0-9]+ known processed\) with [0-9]+ events remaining\.'

# DISPLAY is exported before the bus starts, so D-Bus can activate a notification server.
dbus-run-session -- bash -c '
  eval "$(printf %s norv-test | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
  "$@"' norv-desktop "$@" 2> >(grep -v -E "$teardown_noise" >&2)
