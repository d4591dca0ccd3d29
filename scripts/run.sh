#!/usr/bin/env bash
# Installs what the programs need, builds them, and starts the shell on the
# example deck. The programs run from a copy of build/dist, and the shell
# works on a copy of examples/, both in a scratch folder of their own: the
# files a session writes (the recent-file list, the runner's settings, the
# runs' listings and outputs) land there, and the checkout and its build
# stay as they were, for the tests and for the next session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh --programs
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kvlshell.XXXXXX")"
mkdir "$scratch/program" "$scratch/examples"
# The files the build ships, and nothing that an earlier run left beside them.
while IFS= read -r name; do
  cp -p "build/dist/$name" "$scratch/program/"
done < build/dist-files.txt
cp -R examples/. "$scratch/examples/"
rm -f "$scratch/examples/CMakeLists.txt"
echo "The programs run from $scratch/program, on a copy of the examples in $scratch/examples"
exec "$scratch/program/KVLSHELL.EXE" "$scratch/examples/EXAMPLE.DCK"
