#!/usr/bin/env bash
# Builds Quorvantile in Release into build-bench/ and runs its benchmark, which
# prints one line per figure: the absolute times and each ratio against its goal.
# Arguments go to the benchmark: --repeat N (rounds, default 3), --figure N (only
# that figure; may be given more than once). Exits 1 when a goal is missed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-bench"

# The benchmark needs what the set-up installs, and ffmpeg for its clips; run it once when something is missing.
for tool in cmake HandBrakeCLI ffmpeg; do
    command -v "$tool" >/dev/null || { "$here/scripts/install-packages.sh" ffmpeg; "$here/scripts/setup.sh"; break; }
done

cmake -S "$here" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target qvt-bench >/dev/null
exec "$build/bench/qvt-bench" "$@"
