#!/usr/bin/env bash
# scripts/run against a stand-in build tool, program and service: when nothing is to be rebuilt, a person sees
# only the program's own lines, not the build tool's bookkeeping; what is built, and a failed build, still show.
set -euo pipefail
top=${1:?usage: tst_run.sh SOURCE_FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mkdir -p "$work/bin" "$work/build/src" "$work/build/tests" "$work/home"
touch "$work/build/CMakeCache.txt"
# Every package is there.
printf '#!/bin/bash\nfor p in "${@:3}"; do echo "$p install ok installed"; done\n' >"$work/bin/dpkg-query"
# The build tool prints what $BUILD_OUTPUT holds and ends with $BUILD_STATUS.
printf '#!/bin/bash\nprintf "%%b" "$BUILD_OUTPUT"\nexit "${BUILD_STATUS:-0}"\n' >"$work/bin/cmake"
printf '#!/bin/bash\necho "the program says hello"\n' >"$work/build/src/lorvane"
# The stand-in service names its origin and serves until its input closes.
printf '#!/bin/bash\necho http://127.0.0.1:9\ncat >/dev/null\n' >"$work/build/tests/lorvane_standin"
chmod +x "$work/bin/"* "$work/build/src/lorvane" "$work/build/tests/lorvane_standin"

# run BUILD_OUTPUT BUILD_STATUS: scripts/run; its output in $out, its status in $status.
run() {
    status=0
    out=$(BUILD_OUTPUT=$1 BUILD_STATUS=$2 PATH="$work/bin:$PATH" LORVANE_BUILD_DIR="$work/build" HOME="$work/home" \
        XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" \
        DISPLAY=:97 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent BROWSER=true "$top/scripts/run" 2>&1) ||
        status=$?
}

run '[0/2] Re-checking globbed directories...\nninja: no work to do.\n' 0
[ "$status" -eq 0 ] || fail "a run without anything to build failed: $out"
grep -q "the program says hello" <<<"$out" || fail "the program's own line is missing: $out"
! grep -q "Re-checking\|ninja:" <<<"$out" || fail "the build tool's bookkeeping was shown: $out"
run '[  0%] Built target lorvane_core\n[100%] Built target lorvane\n' 0
! grep -q "Built target" <<<"$out" || fail "make's bookkeeping was shown: $out"

run '[0/2] Re-checking globbed directories...\n[1/2] Building CXX object src/main.cpp.o\n[2/2] Linking CXX executable src/lorvane\n' 0
grep -q "Building CXX object src/main.cpp.o" <<<"$out" && grep -q "Linking CXX executable" <<<"$out" ||
    fail "what was built was not shown: $out"

run '[1/2] Building CXX object src/main.cpp.o\nmain.cpp:3: error: expected ;\nninja: build stopped: subcommand failed.\n' 1
[ "$status" -ne 0 ] || fail "a failed build was not a failure"
grep -q "error: expected ;" <<<"$out" && grep -q "build stopped" <<<"$out" || fail "the build's failure was not shown: $out"
! grep -q "the program says hello" <<<"$out" || fail "the program ran after a failed build: $out"

[ "$failures" -eq 0 ] && echo "PASS"
[ "$failures" -eq 0 ]
