#!/usr/bin/env bash
# Checks that the C and C++ lines a change adds or touches follow the
# layout of .clang-format; lines the change leaves alone stay as they are.
#   scripts/check-format.sh [BASE [TIP]]
# The change is every commit from BASE to TIP (default: the commit recorded
# in scripts/format-base, and HEAD): the lines TIP has that differ from
# BASE. The check reads both commits, never the working files, so it gives
# the same answer in any clone. It runs clang-format 14 (clang-format-14,
# or a clang-format of that version) so the verdict does not move with the
# installed version. Exits 1 with the changes clang-format would make, and
# the command that makes them.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-$(sed -n '/^[0-9a-f]\{40\}$/p' scripts/format-base | head -1)}
tip=${2:-HEAD}
if [ -z "$base" ]; then
    echo "check-format: no base commit in scripts/format-base" >&2
    exit 2
fi
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    echo "check-format: the base commit $base is not in this clone (a shallow clone?)" >&2
    exit 2
fi
binary=$(command -v clang-format-14 || true)
if [ -z "$binary" ] && command -v clang-format >/dev/null &&
    clang-format --version | grep -q 'version 14\.'; then
    binary=$(command -v clang-format)
fi
if [ -z "$binary" ]; then
    echo "check-format: clang-format 14 is not installed (scripts/install-deps.sh)" >&2
    exit 2
fi
extensions=c,h,cc,cpp,cxx,hh,hpp,hxx
out=$(git clang-format --binary "$binary" --extensions "$extensions" --diff "$base" "$tip" 2>&1) || {
    echo "check-format: git clang-format failed:" >&2
    echo "$out" >&2
    exit 2
}
case "$out" in
"" | "no modified files to format" | "clang-format did not modify any files")
    echo "check-format: the lines changed since ${base:0:12} follow .clang-format"
    exit 0
    ;;
esac
echo "$out"
echo "check-format: the lines above, changed since ${base:0:12}, do not follow .clang-format;" >&2
echo "  git clang-format --binary $binary --extensions $extensions $base  lays them out" >&2
exit 1
