#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and test, then builds it into build/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(cmake g++ make qt6-base-dev libgl-dev handbrake-cli ffmpeg openssl exfatprogs exfat-fuse bindfs mergerfs)
"$here/scripts/install-packages.sh" "${packages[@]}"

cmake -S "$here" -B "$here/build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$here/build" -j"$(nproc)"
