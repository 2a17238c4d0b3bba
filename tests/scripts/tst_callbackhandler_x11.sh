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
entry="$XDG_DATA_HOME/applications/app.lorvane.desktop.callback.desktop"
installed_name="$XDG_DATA_HOME/applications/app.lorvane.desktop.desktop"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What an earlier version registered, under the installed entry's name: it is taken away, as it would show
# in menus and hide the installed entry. A file of that name with other content is the user's own and stays.
mkdir -p "$XDG_DATA_HOME/applications"
sed 's|^Exec=.*|Exec=/old/build/src/lorvane %u|' "$top/resources/app.lorvane.desktop.desktop" >"$installed_name"
"$top/scripts/register-callback-handler" /opt/lorvane/bin/lorvane
[ ! -e "$installed_name" ] || fail "the earlier registration under the installed entry's name is still there"
grep -qxF 'NoDisplay=true' "$entry" || fail "the callback entry shows in menus"
[ "$(grep -c '^NoDisplay=' "$entry")" -eq 1 ] || fail "the callback entry says NoDisplay more than once"
printf '[Desktop Entry]\nType=Application\nName=My Lorvane\nExec=/home/me/lorvane %%u\n' >"$installed_name"
"$top/scripts/register-callback-handler" /opt/lorvane/bin/lorvane
grep -qxF 'Name=My Lorvane' "$installed_name" 2>/dev/null || fail "the user's own entry was removed"
rm -f "$installed_name"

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
            gio launch "$entry" "$callback" >/dev/null 2>&1 || true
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
            fail "$launcher, build folder \"$name\": the program got \"$got\""
            grep '^Exec=' "$entry" >&2 || true
        else
            echo "PASS: $launcher, build folder \"$name\""
        fi
    done
    rm -rf "$links"
done
[ "$failures" -eq 0 ]
