#!/usr/bin/env bash
# Configures and builds everything into build/ (the programs into build/dist).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache, where installed, lets rebuilds of unchanged sources come from its cache.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build -j "$(nproc)"
