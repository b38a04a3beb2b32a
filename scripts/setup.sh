#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run, then builds it into build/.
#   scripts/setup.sh [--tests] [CMAKE-ARGUMENT...]
# --tests also installs what only the tests use: ffmpeg makes their clips,
# openssl their certificates, and exfatprogs, exfat-fuse, ntfs-3g, btrfs-progs,
# bindfs and mergerfs their drives and views.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(cmake g++ make qt6-base-dev libgl-dev handbrake-cli)
if [ "${1:-}" = "--tests" ]; then
    shift
    packages+=(ffmpeg openssl exfatprogs exfat-fuse ntfs-3g btrfs-progs bindfs mergerfs)
fi
"$here/scripts/install-packages.sh" "${packages[@]}"

cmake -S "$here" -B "$here/build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$here/build" -j"$(nproc)"
