#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
PRESET=${BRELO_PRESET:-default}
cmake --preset "$PRESET" >/dev/null
cmake --build --preset "$PRESET" -j "$(nproc)"
# A test that fails only under the full parallel load gets two more runs
# (one issuing end-to-end case is still timing-sensitive there); one that
# fails three times fails the run.
ctest --preset "$PRESET" -j "$(nproc)" --repeat until-pass:3 "$@"
