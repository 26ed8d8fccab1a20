#!/usr/bin/env bash
# Builds the library, the stand-in engine and the headless runner, then runs it (arguments pass on).
# The build's own output goes to build/build.log, shown only when the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
mkdir -p build
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build --target pelko-run pelkonative; } \
  >build/build.log 2>&1; then
  tail -n 60 build/build.log
  echo "run: the build failed (build/build.log)" >&2
  exit 1
fi
exec build/bin/pelko-run "$@"
