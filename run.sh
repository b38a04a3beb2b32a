#!/usr/bin/env bash
# Sets everything up, builds and starts Quorvantile.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/setup.sh"
exec "$here/build/quorvantile" "$@"
