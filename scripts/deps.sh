#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need.
set -euo pipefail
pkgs=(build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev
      libjpeg62-turbo-dev fonts-liberation
      poppler-utils fonts-urw-base35
      clang libclang-rt-14-dev libjemalloc-dev
      xvfb openbox x11-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
