#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes of the build: its control fields, its files, a stripped program
# built with Debian's hardening and its debugging information in a package of its own, no maintainer scripts;
# and, where lintian is installed, no error or warning from it in either package.
set -euo pipefail
build=${1:?usage: tst_package.sh BUILD_FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not make the package" >&2
    exit 1
fi
deb=$(find "$work/out" -maxdepth 1 -name 'lorvane_*.deb' | head -n 1)
debug=$(find "$work/out" -maxdepth 1 -name 'lorvane-dbgsym_*.ddeb' | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no lorvane_*.deb in $(ls "$work/out")" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = lorvane ] || fail "the package is called \"$(field Package)\""
# The recognition languages it loads at run time, and the libraries read off the program.
[[ ", $(field Depends), " == *", tesseract-ocr-eng, "* ]] || fail "Depends lacks tesseract-ocr-eng: $(field Depends)"
[[ "$(field Depends)" == *libqt6widgets6* ]] || fail "Depends names no Qt library: $(field Depends)"
# Sign-in needs a secret service: any of the usual providers.
[[ "$(field Recommends)" == *"gnome-keyring | "* ]] || fail "Recommends names no secret service: $(field Recommends)"
# Every line of the long description fits a terminal.
while IFS= read -r line; do
    [ ${#line} -le 80 ] || fail "a description line of ${#line} characters: $line"
done < <(field Description)

files=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|')
for wanted in /usr/bin/lorvane /usr/share/applications/app.lorvane.desktop.desktop \
    /usr/share/icons/hicolor/256x256/apps/app.lorvane.desktop.png /usr/share/man/man1/lorvane.1.gz \
    /usr/share/doc/lorvane/copyright /usr/share/doc/lorvane/changelog.gz \
    /usr/share/doc/lorvane/THIRD_PARTY_NOTICES.txt /usr/lib/lorvane/modules/liblorvane_recognizer.so \
    /usr/lib/lorvane/modules/liblorvane_pdfreader.so; do
    grep -qxF "$wanted" <<<"$files" || fail "the package has no $wanted"
done
outside=$(grep -v '^/usr/\|/$' <<<"$files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
# Private modules are no library of the linker's search path: nothing to run ldconfig for.
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
    [ ! -e "$work/control/$script" ] || fail "the package has a $script script: $(cat "$work/control/$script")"
done

# The program as installed: stripped, position-independent, relocations read-only and bound at start, and
# the checked variants of the buffer functions.
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/lorvane"
# (Each tool's whole answer first: grep -q ending a pipe early would fail it under pipefail.)
sections=$(readelf -S "$program") header=$(readelf -h "$program") segments=$(readelf -l "$program")
dynamic=$(readelf -d "$program") symbols=$(readelf --dyn-syms -W "$program")
! grep -qE '\.debug_|\.symtab' <<<"$sections" || fail "the program is not stripped"
grep -q 'Type: *DYN' <<<"$header" || fail "the program is not position-independent"
grep -q GNU_RELRO <<<"$segments" || fail "the program has no read-only relocations"
grep -qE 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || fail "the program's symbols are not bound at start"
grep -q '__stack_chk_fail@' <<<"$symbols" || fail "the program's stack is not protected"
# Whether a buffer call is checked is decided per call by what the compiler knows of its sizes, so the
# binary shows little of it: every file of the program is compiled with the checks instead.
commands=$(grep '"command":' "$build/compile_commands.json" | grep -- ' -o src/' || true)
compiled=$(grep -c . <<<"$commands" || true)
unchecked=$(grep -vc -- '-D_FORTIFY_SOURCE=2' <<<"$commands" || true)
[ "$compiled" -gt 0 ] && [ "$unchecked" -eq 0 ] ||
    fail "$unchecked of the program's $compiled files are compiled without checked buffer functions"
# Its debugging information, kept apart under its build ID.
if [ -z "$debug" ]; then
    fail "no lorvane-dbgsym package beside the package"
else
    id=$(readelf -n "$program" | sed -n 's/.*Build ID: *//p')
    debug_files=$(dpkg-deb -c "$debug")
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$debug_files" ||
        fail "the debugging package has no file for the program's build ID $id"
fi

# Both packages, the debugging one included: its files, its md5sums, its copyright and change log.
if command -v lintian >/dev/null; then
    for package in "$deb" ${debug:+"$debug"}; do
        if ! lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1; then
            fail "lintian finds errors or warnings in $(basename "$package"): $(cat "$work/lintian.log")"
        fi
    done
else
    echo "SKIP: lintian is not installed (scripts/install-packages test installs it)"
fi

[ "$failures" -eq 0 ] && echo "PASS: the Debian package"
[ "$failures" -eq 0 ]
