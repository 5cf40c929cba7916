#!/usr/bin/env bash
# scripts/build on a small project: a build whose sources warn shows its
# progress and no warning; one that fails shows the error that stopped it,
# not the warnings beside it, and fails; the whole output stays in the log.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)

failed=0 passed=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what"; failed=$((failed + 1)); fi
}

base=$(mktemp -d /tmp/vt-buildscript.XXXXXX)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/src"
cat > "$base/src/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.16)
project(tiny CXX)
add_compile_options(-Wall -Wextra)
add_executable(warns warns.cpp)
add_executable(fails fails.cpp)
CM
cat > "$base/src/warns.cpp" <<'CPP'
int main(int argc, char**) { int unused_thing = argc; return 0; }
CPP
cat > "$base/src/fails.cpp" <<'CPP'
int main(int argc, char**) { int unused_other = argc; return not_declared_anywhere; }
CPP
cmake -S "$base/src" -B "$base/build" -G Ninja >/dev/null

out=$("$here/scripts/build" "$base/build" warns 2>&1)
status=$?
check "a build that warns succeeds" [ "$status" -eq 0 ]
check "its progress is shown" grep -q '^build \[[0-9]*/[0-9]*\]' <<<"$out"
check "its warnings are not shown" bash -c '! grep -q "warning" <<<"$1"' _ "$out"
check "its warnings are in the log" grep -q "unused_thing" "$base/build/build.log"

out=$("$here/scripts/build" "$base/build" fails 2>&1)
status=$?
check "a build that fails fails" [ "$status" -ne 0 ]
check "its error is shown" grep -q "not_declared_anywhere" <<<"$out"
check "the warning beside it is not" bash -c '! grep -q "Wunused-variable" <<<"$1"' _ "$out"
check "the log is named" grep -q "build.log" <<<"$out"

echo "build script test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
