#!/usr/bin/env bash
# Installs what is needed, builds, and starts the shell on the example deck.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
exec build/dist/KVLSHELL.EXE "$PWD/examples/EXAMPLE.DCK"
