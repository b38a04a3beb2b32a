#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers of outside data with clang into
# build-fuzz/ and runs each one from its seed corpus in fuzz/corpus/.
#
#   scripts/fuzz.sh [--time SECONDS | --runs COUNT] [TARGET...]
#
# --time gives each target that many seconds (default 10), --runs that many
# inputs. New inputs found on the way go to build-fuzz/work/TARGET, crashing
# ones to build-fuzz/artifacts/TARGET/; the seed corpus in the tree is only read.
# Exits non-zero when a target fails to build or reports anything.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-fuzz"
all_targets=(fuzz_presetlisting fuzz_preferences fuzz_versioncheck fuzz_moviecontainer)

limit=(-max_total_time=10)
targets=()
while (($#)); do
    case "$1" in
        --time) limit=(-max_total_time="$2"); shift 2 ;;
        --runs) limit=(-runs="$2"); shift 2 ;;
        -h|--help) sed -n '2,10p' "${BASH_SOURCE[0]}"; exit 0 ;;
        fuzz_*) targets+=("$1"); shift ;;
        *) echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
((${#targets[@]})) || targets=("${all_targets[@]}")

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$here/fuzz" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# Leaks count as findings; a UBSan report stops the run with a stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}"

failed=()
for target in "${targets[@]}"; do
    work="$build/work/$target"
    artifacts="$build/artifacts/$target/"
    mkdir -p "$work" "$artifacts"
    echo "== $target (${limit[*]})"
    log="$build/$target.log"
    if "$build/$target" "${limit[@]}" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$work" "$here/fuzz/corpus/$target" >"$log" 2>&1; then
        grep -E '^Done [0-9]+ runs|stat::number_of_executed_units' "$log" || true
    else
        tail -n 60 "$log"
        echo "== $target FAILED; input and log: $artifacts, $log"
        failed+=("$target")
    fi
done

if ((${#failed[@]})); then
    echo "fuzz.sh: findings in ${failed[*]}" >&2
    exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets, no findings"
