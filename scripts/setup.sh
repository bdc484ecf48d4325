#!/usr/bin/env bash
# Installs every Debian package and npm dependency Norv needs. Safe to run again:
# it only touches what is missing and stays quiet otherwise.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libnotify-dev libsecret-1-dev
  libcurl4-openssl-dev nlohmann-json3-dev libboost-dev libbrotli-dev libidn2-dev libssl-dev libpng-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth webkit2gtk-driver gnome-keyring dbus-x11 dunst imagemagick chromium
  libnotify-bin desktop-file-utils xdg-utils openbox xdotool x11-utils
  clang libclang-rt-14-dev clang-format
  dpkg-dev lintian
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm dependencies: web/ and standins/ each have a lockfile; install only when
# node_modules is missing or older than the lockfile.
for dir in web standins; do
  if [[ -f "$ROOT/$dir/package-lock.json" ]]; then
    stamp="$ROOT/$dir/node_modules/.package-lock.json"
    if [[ ! -f "$stamp" || "$ROOT/$dir/package-lock.json" -nt "$stamp" ]]; then
      echo "setup: installing npm dependencies in $dir/"
      (cd "$ROOT/$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    fi
  fi
done
