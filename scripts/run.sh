#!/usr/bin/env bash
# Installs what is needed, builds, and starts the shell on the example deck.
# The shell works on a copy of examples/ in a scratch folder of its own, so a
# session neither rewrites the examples nor leaves files in the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kvlshell-examples.XXXXXX")"
cp -R examples/. "$scratch/"
rm -f "$scratch/CMakeLists.txt"
echo "Working on a copy of the examples in $scratch"
exec build/dist/KVLSHELL.EXE "$scratch/EXAMPLE.DCK"
