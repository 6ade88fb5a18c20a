#!/usr/bin/env bash
# Builds the demo for the handheld's processor (ARMv4T, soft-float) against
# Debian's armel SDL libraries and runs it under qemu-arm from the
# repository root, headless (SDL's dummy video and audio drivers). Exits
# with the demo's status.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build-arm-demo
sysroot=$PWD/$build/sysroot
bash scripts/arm-sysroot.sh "$sysroot"
cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
  -DCMAKE_BUILD_TYPE=Release -DSWDEMO_ARM_SYSROOT="$sysroot" >/dev/null
cmake --build "$build" -j"$(nproc)" --target demo
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec qemu-arm -L "$sysroot" "$build/src/demo/demo"
