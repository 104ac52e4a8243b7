#!/usr/bin/env bash
# The virtual printer's 1,000-card picture run against glabels-3-batch
# rendering the same 1,000 merged cards (issuing_bench,
# BM_PictureRunAgainstGlabels). Installs glabels (Debian package glabels)
# when glabels-3-batch is missing; where it cannot be installed the
# benchmark is skipped with a message. Uses at most 3 cores.
#   scripts/bench-card-pictures.sh [build folder, default build] [repetitions, default 3]
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
reps="${2:-3}"
if ! command -v glabels-3-batch >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y glabels >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y glabels >/dev/null 2>&1; }
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get install -y glabels >/dev/null 2>&1
  fi
fi
if ! command -v glabels-3-batch >/dev/null 2>&1; then
  echo "glabels-3-batch could not be installed: the picture run benchmark is skipped"
  exit 0
fi
bench="$build/bench/issuing_bench"
if [ ! -x "$bench" ]; then
  echo "no $bench: build it first (cmake --build $build --target issuing_bench)"
  exit 1
fi
cd "$build" || exit 1
exec taskset -c 0-2 "$bench" --benchmark_filter=PictureRunAgainstGlabels --benchmark_repetitions="$reps"
