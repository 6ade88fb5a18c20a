#!/usr/bin/env bash
# Checks that a build directory is a configured release build and prints
# the compiler and flags it compiles the given sources with, from its
# compile_commands.json (configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON).
#
#   bash bench/release_flags.sh <build dir> <source> [<required flag> ...]
#
# <source> is a path relative to the source tree; a required flag may also
# be the compiler's name. Fails, saying why, if the cache is missing or not
# CMAKE_BUILD_TYPE=Release, if the source has no compile command, or if the
# command lacks -O3, -DNDEBUG or any required flag: a build whose configure once failed (for example before the
# compiler was installed) can be left with empty release flags and would
# otherwise build at -O0.
set -eu
build=${1:?usage: $0 <build dir> <source> [<required flag> ...]}
source_file=${2:?usage: $0 <build dir> <source> [<required flag> ...]}
shift 2
cache=$build/CMakeCache.txt
commands=$build/compile_commands.json
[ -f "$cache" ] || { echo "$build: no CMakeCache.txt: not configured" >&2; exit 1; }
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
[ "$type" = Release ] || { echo "$build: CMAKE_BUILD_TYPE is '$type', not Release" >&2; exit 1; }
[ -f "$commands" ] || { echo "$build: no compile_commands.json" >&2; exit 1; }
abs=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")
command=$(awk -v want="$abs" '
  /"command":/ { c = $0; sub(/^[^:]*: *"/, "", c); sub(/",? *$/, "", c) }
  /"file":/ { f = $0; sub(/^[^:]*: *"/, "", f); sub(/",? *$/, "", f); if (f == want) { print c; exit } }
' "$commands")
[ -n "$command" ] || { echo "$build: no compile command for $source_file" >&2; exit 1; }
compiler=${command%% *}
# The flags without include paths, definitions of the build's own and the
# file names.
flags=$(printf '%s\n' $command | sed 1d | grep -v -e '^-I' -e '^-isystem' -e '^/' -e '^-o$' -e '^-c$' \
  -e '\.o$' -e '\.cpp$' | tr '\n' ' ')
echo "$build: CMAKE_BUILD_TYPE=Release; $source_file: $(basename "$compiler") $flags"
for flag in -O3 -DNDEBUG "$@"; do
  if ! { basename "$compiler"; printf '%s\n' $command; } | grep -qx -- "$flag"; then
    echo "$build: $source_file is not compiled with $flag" >&2
    exit 1
  fi
done
