#!/usr/bin/env bash
# Builds the demo and runs it from the repository root, where data/ is: in a
# window when there is a display, headless (SDL's dummy drivers) otherwise.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target demo
if [ -z "${DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "no display: running headless" >&2
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fi
exec ./build/src/demo/demo
