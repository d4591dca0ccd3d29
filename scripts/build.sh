#!/usr/bin/env bash
# Configures and builds into build/ (the programs into build/dist).
#
#   build.sh              the programs and every test
#   build.sh --programs   the programs and their files only (scripts/run.sh)
#
# It builds with as many jobs as there are processors, or as
# CMAKE_BUILD_PARALLEL_LEVEL says (scripts/test.sh runs its tests with as
# many as CTEST_PARALLEL_LEVEL says).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# ccache, where installed, lets rebuilds of unchanged sources come from its cache.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ "${1:-}" = "--programs" ]; then
  # The tests stay configured where they were (GoogleTest installed), but
  # none is built.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
  cmake --build build -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target kvl_dist
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVL_TESTS=ON "${launcher[@]}"
  cmake --build build -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
fi
