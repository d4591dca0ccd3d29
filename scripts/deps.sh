#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing.
#
#   deps.sh           what building and running the programs needs
#   deps.sh --tests   that, and what the tests need besides
set -euo pipefail
# The compiler, Qt, libjpeg for the online plotter's pictures, jemalloc for
# the shell's heap, and the fonts that stand in for the Windows faces.
pkgs=(build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev
      libjpeg62-turbo-dev libjemalloc-dev fonts-liberation fonts-urw-base35)
if [ "${1:-}" = "--tests" ]; then
  # GoogleTest; pdftotext to read printed PDF files back; clang and its
  # sanitizer and libFuzzer runtimes for the fuzz harnesses; Xvfb, openbox,
  # xprop and xdotool for the tests on a real X display.
  pkgs+=(libgtest-dev poppler-utils clang libclang-rt-14-dev
         xvfb openbox x11-utils xdotool)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
