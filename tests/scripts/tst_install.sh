#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts the program, its desktop entry and its icon where a desktop
# looks for them, and the desktop entry passes desktop-file-validate.
set -euo pipefail
build=${1:?usage: tst_install.sh BUILD_FOLDER}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

entry="$prefix/share/applications/app.lorvane.desktop.desktop"
[ -x "$prefix/bin/lorvane" ] || fail "no program at bin/lorvane"
# The program loads its recogniser from beside its own folder when text is first recognised.
[ -f "$prefix/lib/lorvane/modules/liblorvane_recognizer.so" ] || fail "no recogniser module at lib/lorvane/modules"
# And its PDF reader when a PDF is first imported.
[ -f "$prefix/lib/lorvane/modules/liblorvane_pdfreader.so" ] || fail "no PDF reader module at lib/lorvane/modules"
if [ ! -f "$entry" ]; then
    fail "no desktop entry at share/applications"
else
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses the desktop entry"
    value() { sed -n "s/^$1=//p" "$entry"; }
    # The menu starts the installed program by name, through PATH, with the callback URL as its argument.
    [ "$(value Exec)" = "lorvane %u" ] || fail "Exec is \"$(value Exec)\""
    [[ ";$(value MimeType)" == *";x-scheme-handler/lorvane;"* ]] || fail "not the handler of lorvane: URLs"
    [ -n "$(value Categories)" ] || fail "no menu categories"
    icon=$(value Icon)
    [ -n "$icon" ] || fail "no icon named"
fi

# A PNG's width and height, from its header.
png_size() {
    local header
    header=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${header:0:8}))x$((16#${header:8:8}))"
}
for size in 16 22 24 32 48 64 128 256; do
    file="$prefix/share/icons/hicolor/${size}x${size}/apps/${icon:-app.lorvane.desktop}.png"
    if [ ! -f "$file" ]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    [ "$(head -c 8 "$file" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "${size}x${size} icon is no PNG"
    [ "$(png_size "$file")" = "${size}x${size}" ] || fail "${size}x${size} icon is $(png_size "$file")"
done

[ "$failures" -eq 0 ] && echo "PASS: program, desktop entry and icons installed"
[ "$failures" -eq 0 ]
