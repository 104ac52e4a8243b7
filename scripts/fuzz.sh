#!/usr/bin/env bash
# Runs one fuzz target of fuzz/ for a number of seconds on one core:
#   scripts/fuzz.sh TARGET SECONDS
# Builds the fuzz preset's target first (build-fuzz, clang). The run starts
# from the target's seeds and regression inputs (both replayed first), with
# the format's dictionary (fuzz/dict/TARGET.dict) where there is one, and
# from what earlier runs found (build-fuzz/fuzz-corpus/TARGET); an input
# that crashes, leaks, trips a sanitizer or hangs is kept in
# build-fuzz/fuzz-artifacts/TARGET/ and fails the run, and so does any
# crash-, leak-, timeout- or oom- file the run leaves there or in the
# working folder, whatever the fuzzer's exit status. The log is
# build-fuzz/fuzz-logs/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
build=${BRELO_FUZZ_BUILD:-build-fuzz}
if [ ! -d fuzz/corpus/"$target" ]; then
  echo "no such fuzz target: $target (see fuzz/corpus/)" >&2
  exit 2
fi
if [ -z "${BRELO_FUZZ_NO_BUILD:-}" ]; then
  [ -f "$build"/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
  cmake --build "$build" -j "${BRELO_FUZZ_BUILD_JOBS:-4}" --target "$target" >/dev/null
fi
work="$build"/fuzz-corpus/"$target"
artifacts="$build"/fuzz-artifacts/"$target"
logs="$build"/fuzz-logs
mkdir -p "$work" "$artifacts" "$logs"
dirs=("$work" fuzz/corpus/"$target")
[ -d fuzz/regress/"$target" ] && dirs+=(fuzz/regress/"$target")
# The format's words (fuzz/dict/TARGET.dict), where it has them.
dict=()
[ -f fuzz/dict/"$target".dict ] && dict=(-dict=fuzz/dict/"$target".dict)

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
# The targets' scratch files (readers that take a path) go to memory when
# it can, in a folder of this run that goes with it.
base=${TMPDIR:-}
if [ -z "$base" ]; then
  if [ -w /dev/shm ]; then base=/dev/shm; else base=/tmp; fi
fi
TMPDIR=$(mktemp -d "$base/brelo-fuzz-run.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

# Files of this run are newer than the mark.
mark="$TMPDIR/run-start"
touch "$mark"

set +e
"$build"/fuzz/"$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 -close_fd_mask=3 \
  "${dict[@]}" -artifact_prefix="$artifacts"/ "${dirs[@]}" >"$logs/$target.log" 2>&1
rc=$?
set -e
# The figures of the run: executions, coverage, and any fault.
summary=$(grep -aE '^#[0-9]+' "$logs/$target.log" | tail -1 || true)
execs=$(grep -aE '^stat::number_of_executed_units' "$logs/$target.log" | awk '{print $2}' || true)
echo "$target: ${seconds}s, ${execs:-?} executions, last: ${summary:-none}"
left=$(find "$artifacts" . -maxdepth 1 -type f -newer "$mark" \
  \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
if [ $rc -eq 0 ] && [ -n "$left" ]; then
  echo "$target: the fuzzer came through but the run left fault reports:" >&2
  echo "$left" | head -5 >&2
  rc=1
fi
if [ $rc -ne 0 ]; then
  echo "$target: FAULT (exit $rc), see $logs/$target.log and $artifacts/" >&2
  grep -aE 'ERROR: |SUMMARY: |runtime error' "$logs/$target.log" | head -5 >&2 || true
fi
exit $rc
