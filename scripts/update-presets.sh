#!/usr/bin/env bash
# Regenerates resources/defaultpresets.txt from the installed HandBrakeCLI.
# The tool prints its preset listing to standard error among log lines; keep
# only the listing: group lines ending in "/" and indented preset and description lines.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tool="${1:-HandBrakeCLI}"
"$tool" --preset-list 2>&1 >/dev/null </dev/null \
    | grep -E '^([^[:space:][].*/|    .*)$' > "$here/../resources/defaultpresets.txt"
echo "wrote $(grep -c '^    [^ ]' "$here/../resources/defaultpresets.txt") presets"
