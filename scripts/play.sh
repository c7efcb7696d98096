#!/usr/bin/env bash
# Sets up and runs the player on the bundled demo quest: installs what is missing to build and
# run it, builds the player alone, puts the demo's data.mdb into a working folder (play/) and
# starts virn there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh play
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target virn demo_quest
mkdir -p play
[ -f play/data.mdb ] || cp build/examples/demo/data.mdb play/data.mdb
cd play
exec ../build/player/virn
