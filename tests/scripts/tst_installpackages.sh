#!/usr/bin/env bash
# scripts/install-packages against a stand-in package tool: it asks only for the lists of the purposes named,
# installs only what is missing, keeps the package tool quiet unless it fails, and without root or sudo prints
# the one command to run as root and stops.
set -euo pipefail
top=${1:?usage: tst_installpackages.sh SOURCE_FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A PATH of the basic tools and the stand-ins only, so that a sudo on this machine cannot be found by accident.
mkdir -p "$work/bin" "$work/sudo"
for tool in bash env grep awk sed tr cat mktemp rm dirname sort head tail date nproc; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# dpkg-query reports the packages of $INSTALLED as installed and the others as unknown.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
for package in "${@:3}"; do
    case " $INSTALLED " in *" $package "*) echo "$package install ok installed" ;; esac
done
EOF
# apt-get says a lot, as the real one does, records what it was asked and ends with $APT_STATUS. Asked for its
# status lines on its standard output, an installation gives them between its other lines.
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$RECORD"
status=no
[[ " $* " == *" -oAPT::Status-Fd=1 "* && " $* " == *" install "* ]] && status=yes
for n in 1 2 3; do
    echo "Selecting previously unselected package noise-$n."
    [ $status = yes ] && echo "dlstatus:$n:$((n * 30 - 30)).5000:Retrieving file $n of 3"
done
[ $status = yes ] && printf '%s\n' "pmstatus:noise-1:0.0000:Preparing noise-1" "pmstatus:noise-1:19.9:Unpacking noise-1" \
    "pmstatus:noise-2:45.1:Unpacking noise-2" "pmstatus:noise-3:100.0000:Installed noise-3"
exit "${APT_STATUS:-0}"
EOF
echo '#!/bin/bash
echo "$FAKE_UID"' >"$work/bin/id"
echo '#!/bin/bash
echo "sudo $*" >>"$RECORD"
exec "$@"' >"$work/sudo/sudo"
# Only the stand-ins: the links lead to the system's own programs, which a plain user may not change.
find "$work/bin" "$work/sudo" -type f -exec chmod +x {} +

lists() { grep -hv '^#' "${@/#/$top/scripts/packages/}" | tr -s ' \n' '\n' | grep . || true; }
build_and_run=$(lists build.txt run.txt | tr '\n' ' ')
one_test_package=$(lists test.txt | head -n 1)

# install AS_ROOT WITH_SUDO INSTALLED PURPOSE...: runs the script; its output in $out, its status in $status.
install() {
    local as_root=$1 with_sudo=$2
    export INSTALLED=$3 RECORD="$work/record" FAKE_UID
    shift 3
    FAKE_UID=$([ "$as_root" = yes ] && echo 0 || echo 1000)
    rm -f "$RECORD"
    local path="$work/bin"
    [ "$with_sudo" = yes ] && path="$work/sudo:$path"
    status=0
    out=$(PATH="$path" "$top/scripts/install-packages" "$@" 2>&1) || status=$?
}

# Everything there: nothing said, nothing run.
install no no "$build_and_run" build run
[ "$status" -eq 0 ] && [ -z "$out" ] && [ ! -e "$RECORD" ] ||
    fail "with every package installed it said \"$out\" ($status) or ran the package tool"

# A running program needs no test tools: scripts/run's purposes never ask for them.
install yes no "" build run
grep -q "apt-get install" "$RECORD" || fail "the missing packages were not installed"
! grep -qw -- "$one_test_package" "$RECORD" || fail "the build and run lists asked for the test tool $one_test_package"
install yes no "" test
grep -qw -- "$one_test_package" "$RECORD" || fail "the test list did not ask for $one_test_package"

# Only what is missing is installed, quietly.
install yes no "${build_and_run/fonts-inter /}" build run
[ "$status" -eq 0 ] || fail "installing as root failed: $out"
[ "$(grep '^apt-get install' "$RECORD" | tr ' ' '\n' | grep -v '^-' | tail -n +3)" = fonts-inter ] ||
    fail "not only the missing package was installed: $(cat "$RECORD")"
! grep -q "Selecting previously\|status:" <<<"$out" || fail "the package tool's output was shown although it succeeded"
# How far the download and the installation have come, a line each fifth of the way, so that a slow download
# is not taken for a hang.
progress=$(grep -E '^  (Downloading|Unpacking and setting up): ' <<<"$out" | tr '\n' '|')
[ "$progress" = "  Downloading: 0%|  Downloading: 20%|  Downloading: 60%|  Unpacking and setting up: 0%|\
  Unpacking and setting up: 40%|  Unpacking and setting up: 100%|" ] || fail "the progress lines were: $out"

# Not root: through sudo.
install no yes "${build_and_run/fonts-inter /}" build run
grep -q "^sudo env DEBIAN_FRONTEND=noninteractive apt-get install" "$RECORD" ||
    fail "without root the packages were not installed through sudo: $(cat "$RECORD" 2>/dev/null)"

# Not root and no sudo: the one command to run as root, nothing else run, and a failure.
install no no "${build_and_run/fonts-inter /}" build run
[ "$status" -ne 0 ] || fail "without root or sudo the script succeeded"
[ ! -e "$RECORD" ] || fail "without root or sudo the package tool was run: $(cat "$RECORD")"
[ "$(grep -c '^apt-get install' <<<"$out")" -eq 1 ] && grep -q '^apt-get install .*fonts-inter$' <<<"$out" ||
    fail "without root or sudo it did not print the one apt-get line: $out"
! grep -q "sudo: command not found" <<<"$out" || fail "it tried sudo that is not there: $out"

# The test command stops there too: nothing is built, and the one command is the last thing it says that
# matters.
printf '#!/bin/bash\necho "cmake $*" >>"$RECORD"\n' >"$work/bin/cmake"
chmod +x "$work/bin/cmake"
export INSTALLED="" RECORD="$work/record" FAKE_UID=1000
rm -f "$RECORD"
status=0
out=$(PATH="$work/bin" LORVANE_BUILD_DIR="$work/build" "$top/scripts/test" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "the test command succeeded without its packages"
[ ! -e "$RECORD" ] || fail "the test command went on without its packages: $(cat "$RECORD")"
[ "$(grep -c '^apt-get install' <<<"$out")" -eq 1 ] || fail "the test command did not print the one apt-get line: $out"
! grep -q "FAILED\|command not found" <<<"$(sed '/^== packages/d' <<<"$out")" ||
    fail "the test command went on after the packages: $out"
rm -f "$work/bin/cmake"

# A failing package tool: its output is shown, and the script fails.
APT_STATUS=100 install yes no "" build
[ "$status" -ne 0 ] || fail "a failed installation was reported as a success"
grep -q "Selecting previously" <<<"$out" || fail "the failed package tool's output was not shown: $out"

# A purpose without a list is refused before anything is installed.
install yes no "" build tests
[ "$status" -ne 0 ] && [ ! -e "$RECORD" ] || fail "an unknown purpose was accepted"

[ "$failures" -eq 0 ] && echo "PASS"
[ "$failures" -eq 0 ]
