#!/usr/bin/env bash
# Compiles every source of the program as for Windows, syntax only, with
# Debian's mingw-w64 cross compiler against the system's Qt 6 headers: the
# Windows branches (#ifdef Q_OS_WIN) are never built on Linux otherwise. Any
# warning fails. Installs the compiler when it is missing.
#   scripts/windows-check.sh [-j N]   (N parallel compilers; default: all cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

jobs="$(nproc)"
while (($#)); do
    case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    *) echo "usage: $0 [-j N]" >&2; exit 2 ;;
    esac
done

scripts/install-packages.sh g++-mingw-w64-x86-64-posix qt6-base-dev

# The posix thread model: with the win32 one, GCC 12's <mutex>, which Qt includes, is empty.
compiler=x86_64-w64-mingw32-g++-posix
# Qt's header folder, wherever the package puts it (/usr/include/<triplet>/qt6).
qt="$(dpkg-query -L qt6-base-dev | awk '/\/qt6\/QtCore$/ && !found { sub(/\/QtCore$/, ""); print; found = 1 }')"
[ -d "$qt/QtCore" ] || { echo "windows-check: Qt 6 headers not found" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The header CMake generates, with the values of a Windows build.
mkdir -p "$work/generated"
sed -e 's|@QVT_WEB_HOST@|www.quorvantile.example|' \
    -e 's|@QVT_DONATE_TIP_URL@|https://tips.quorvantile.example/quorvantile|' \
    -e 's|@QVT_DONATE_PAYMENT_URL@|https://pay.quorvantile.example/quorvantile|' \
    -e 's|@QVT_TOOL_NAME@|HandBrakeCLI.exe|' \
    app/BuildSettings.h.in >"$work/generated/BuildSettings.h"
if grep -q '@[A-Z_]*@' "$work/generated/BuildSettings.h"; then
    echo "windows-check: app/BuildSettings.h.in has a value this script does not fill in" >&2
    exit 1
fi

# As Qt's CMake files compile a Windows program: -isystem keeps Qt's own
# headers out of the warnings, as CMake does.
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror
    -DUNICODE -D_UNICODE -DWIN32 -DWIN64 -DMINGW_HAS_SECURE_API=1 -D_ENABLE_EXTENDED_ALIGNED_STORAGE
    -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_NETWORK_LIB -DQT_NO_DEBUG -DNDEBUG
    -I"$here" -I"$work/generated"
    -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" -isystem "$qt/QtNetwork")

# Globbed, so that new files are checked without a change here.
shopt -s nullglob
sources=(main.cpp app/*.cpp platform/*.cpp windows/*.cpp about/*.cpp)
shopt -u nullglob

# One log per source, shown after the run so that outputs do not mix.
mkdir -p "$work/logs"
export compiler work
started=$SECONDS
# xargs puts the source last, after the flags.
printf '%s\0' "${sources[@]}" | xargs -0 -r -P "$jobs" -n 1 bash -c '
    source="${!#}"
    log="$work/logs/${source//\//_}.log"
    "$compiler" "${@:1:$#-1}" "$source" >"$log" 2>&1 || echo "$source" >>"$work/failed"
' check-one "${flags[@]}"

for log in "$work"/logs/*.log; do
    [ -s "$log" ] && cat "$log"
done
warnings="$(cat "$work"/logs/*.log | grep -cE '(warning|error): ' || true)"
if [ -s "$work/failed" ]; then
    echo "windows-check: $(wc -l <"$work/failed") of ${#sources[@]} sources fail for Windows ($warnings diagnostics):" >&2
    sort "$work/failed" | sed 's/^/  /' >&2
    exit 1
fi
echo "windows-check: ${#sources[@]} sources compile for Windows with $compiler, 0 warnings ($((SECONDS - started)) s)"
