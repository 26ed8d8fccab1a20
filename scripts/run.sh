#!/usr/bin/env bash
# Builds the library, the stand-in engine and the headless runner, then runs it (arguments pass on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pelko-run pelkonative
exec build/bin/pelko-run "$@"
