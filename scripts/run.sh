#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it on the example series.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target quilmor
exec ./build/quilmor "$PWD/examples/PIOGGIA.DAT"
