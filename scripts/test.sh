#!/usr/bin/env bash
# Builds and runs every test: the desktop build, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer (with a full headless run
# of the demo), and the core cross-built for the handheld's 32-bit ARM
# processor, run under qemu.
set -eu
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

echo "== desktop build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== sanitizer build"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSWDEMO_SANITIZE=ON -DSWDEMO_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-sanitize -j"$jobs" --output-on-failure

echo "== 32-bit ARM build"
cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-arm -j"$jobs"
ctest --test-dir build-arm -j"$jobs" --output-on-failure
