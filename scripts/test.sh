#!/usr/bin/env bash
# Installs what the programs and the tests need, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -LE bench
cd ..
# The fuzz harnesses, built with clang, ASan and UBSan in a build of their
# own, replay their corpora: every input that once crashed or hung a reader.
if command -v clang++ >/dev/null; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKVL_FUZZ=ON "${launcher[@]}"
  cmake --build build-fuzz -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target kvl_fuzzers
  (cd build-fuzz && ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" -L fuzz)
fi
