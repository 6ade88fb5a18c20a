#!/usr/bin/env bash
# Builds and runs every test: the desktop build, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer (with a full headless run
# of the demo), and the whole demo cross-built for the handheld's 32-bit ARM
# processor, its tests and one whole run under qemu.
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

echo "== 32-bit ARM build: the whole demo against Debian's armel SDL libraries"
arm_sysroot=$PWD/build-arm-demo/sysroot
bash scripts/arm-sysroot.sh "$arm_sysroot"
cmake --no-warn-unused-cli -S . -B build-arm-demo -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake \
  -DCMAKE_BUILD_TYPE=Release -DSWDEMO_ARM_SYSROOT="$arm_sysroot" >/dev/null
cmake --build build-arm-demo -j"$jobs"
ctest --test-dir build-arm-demo -j"$jobs" --output-on-failure

echo "== the ARM demo under qemu-arm, whole sequence"
arm_out=$(mktemp)
arm_status=0
bash scripts/run-demo-arm.sh >"$arm_out" || arm_status=$?
arm_averages=$(grep -c -E '^avg\. fps: [0-9]+\.[0-9]{6}$' "$arm_out" || true)
rm -f "$arm_out"
if [ "$arm_status" -ne 0 ] || [ "$arm_averages" -ne 7 ]; then
  echo "ARM demo: status $arm_status, $arm_averages average lines (expected 0 and 7)"
  exit 1
fi
echo "ARM demo: status 0, 7 average lines"
