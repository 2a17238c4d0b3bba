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

# The program is reached through xdg-open, the launcher of a session without a desktop environment, and, where
# GLib's gio is installed, through a launcher that reads the Desktop Entry rules; it is still reached after the
# folder that scripts/run keeps for its run is gone.
names=('plain' 'a&b' 'back\slash' '100%' "it's" 'say "hi"' 'with space' '$HOME and `date`' 'tab	here' '#(x);|<y>*?~'
    'ünïcode' $'line\nbreak')
open_link() {
    rm -f "$RECORD"
    if [ "$1" = gio ]; then
        # gio starts the program and returns at once: its record is awaited, for as long as a busy machine needs.
        gio launch "$entry" "$callback" >/dev/null 2>&1 || true
        local deadline=$((SECONDS + 120))
        until [ -s "$RECORD" ] || [ "$SECONDS" -ge "$deadline" ]; do
            sleep 0.05
        done
    else
        # xdg-open without a desktop environment returns when the program has ended.
        xdg-open "$callback" >/dev/null 2>&1 || true
    fi
    cat "$RECORD" 2>/dev/null || true
}
for name in "${names[@]}"; do
    folder="$work/builds/$name"
    mkdir -p "$folder"
    program="$folder/lorvane"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$RECORD"\n' >"$program"
    chmod +x "$program"
    run=$(mktemp -d /tmp/lorvane-run.XXXXXX)
    (cd "$run" && "$top/scripts/register-callback-handler" "$program")
    rm -rf "$run"
    for launcher in xdg-open gio; do
        if [ "$launcher" = gio ] && ! command -v gio >/dev/null; then
            continue
        fi
        got=$(open_link "$launcher")
        if [ "$got" != "$callback" ]; then
            fail "$launcher, build folder \"$name\": the program got \"$got\""
            grep '^Exec=' "$entry" >&2 || true
        else
            echo "PASS: $launcher, build folder \"$name\""
        fi
    done
done

# The handler never leads into a folder another user can make: the entry's program is in this user's own data
# folder, and once the build's folder is gone and made again by someone else, their program is not started.
exec_program=$(grep '^Exec=' "$entry" | sed 's/^Exec=//; s/ %u$//')
case "$exec_program" in "$XDG_DATA_HOME"/*) ;; *) fail "the entry names $exec_program, outside the data folder" ;; esac
[ "$(stat -c %a "$(dirname "$exec_program")")" = 700 ] || fail "the handler's folder is open to other users"
folder="$work/builds/taken"
mkdir -p "$folder"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$RECORD"\n' >"$folder/lorvane"
chmod 755 "$folder/lorvane"
"$top/scripts/register-callback-handler" "$folder/lorvane"
got=$(open_link xdg-open)
[ "$got" = "$callback" ] || fail "the build in a folder of the user's own was not started"
rm -rf "$folder"
got=$(open_link xdg-open)
[ -z "$got" ] || fail "the handler started something after the build was deleted"
if [ "$(id -u)" -eq 0 ] && getent passwd nobody >/dev/null; then
    chmod 755 "$work" "$work/builds"
    mkdir -p "$folder"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$RECORD"\n' >"$folder/lorvane"
    chmod 755 "$folder/lorvane"
    chown -R nobody "$folder"
    got=$(open_link xdg-open)
    [ -z "$got" ] || fail "the handler started another user's program in the build's place"
fi
[ "$failures" -eq 0 ]
