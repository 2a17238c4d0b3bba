#!/usr/bin/env bash
# The sign-in callback reaches a program built under a path with characters that desktop entries must
# escape ("&", "\", "%", quotes, spaces): through xdg-open, the launcher of a session without a desktop
# environment, and, where GLib's gio is installed, through a launcher that reads the Desktop Entry rules.
set -euo pipefail
top=${1:?usage: tst_callbackhandler_x11.sh SOURCE_FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
export RECORD="$work/record"
callback='lorvane://auth/callback?state=s%2Fx&code=c-1'
failures=0

names=('plain' 'a&b' 'back\slash' '100%' "it's" 'say "hi"' 'with space' '$HOME and `date`' 'tab	here' '#(x);|<y>*?~')
for name in "${names[@]}"; do
    folder="$work/builds/$name"
    mkdir -p "$folder"
    program="$folder/lorvane"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$RECORD"\n' >"$program"
    chmod +x "$program"
    links=$(mktemp -d)

    for launcher in xdg-open gio; do
        if [ "$launcher" = gio ] && ! command -v gio >/dev/null; then
            continue
        fi
        # GLib looks for the program before it turns "%%" back into "%", so it finds none there.
        if [ "$launcher" = gio ] && [[ "$name" == *%* ]]; then
            continue
        fi
        rm -f "$RECORD"
        # The quoted Exec line is what a reader of the rules gets; the link is what xdg-open needs.
        if [ "$launcher" = gio ]; then
            "$top/scripts/register-callback-handler" "$program"
            gio launch "$XDG_DATA_HOME/applications/app.lorvane.desktop.desktop" "$callback" >/dev/null 2>&1 || true
        else
            "$top/scripts/register-callback-handler" "$program" "$links"
            xdg-open "$callback" >/dev/null 2>&1 || true
        fi
        for _ in $(seq 1 200); do
            [ -s "$RECORD" ] && break
            sleep 0.05
        done
        got=$(cat "$RECORD" 2>/dev/null || true)
        if [ "$got" != "$callback" ]; then
            echo "FAIL: $launcher, build folder \"$name\": the program got \"$got\"" >&2
            grep '^Exec=' "$XDG_DATA_HOME/applications/app.lorvane.desktop.desktop" >&2 || true
            failures=$((failures + 1))
        else
            echo "PASS: $launcher, build folder \"$name\""
        fi
    done
    rm -rf "$links"
done
[ "$failures" -eq 0 ]
