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

# Nothing is registered through, and nothing started from, a folder that another user can write or replace, on
# any step of the way from / down, links resolved. Root-owned sticky folders (/tmp) are passed through only to
# an entry of this user's own.
write_program() {
    mkdir -p "$1"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$RECORD"\n' >"$1/lorvane"
    chmod 755 "$1/lorvane"
}
registered() {
    XDG_DATA_HOME=$1 "$top/scripts/register-callback-handler" "$2" >/dev/null 2>&1
}
program="$work/builds/safe/lorvane"
write_program "$work/builds/safe"
chmod 700 "$work"
chmod 755 "$work/builds"
"$top/scripts/register-callback-handler" "$program"
got=$(open_link xdg-open)
[ "$got" = "$callback" ] || fail "the build in folders of the user's own was not started"
# A build's own folder that its group or others may write, or a folder above it: the launcher refuses.
for writable in "$work/builds/safe" "$work/builds"; do
    for mode in 775 757 777; do
        chmod "$mode" "$writable"
        got=$(open_link xdg-open)
        [ -z "$got" ] || fail "the handler started a build under $writable with mode $mode"
        chmod 755 "$writable"
    done
done
chmod 775 "$program"
got=$(open_link xdg-open)
[ -z "$got" ] || fail "the handler started a build that its group may write"
chmod 755 "$program"
got=$(open_link xdg-open)
[ "$got" = "$callback" ] || fail "the build in folders of the user's own was not started after the hostile cases"

# A data folder that others may write, itself or on its way: nothing is registered, and the launcher already
# there stays as it was.
before=$(cat "$XDG_DATA_HOME/lorvane-callback/lorvane")
mkdir -p "$work/shared-data" "$work/open/data"
chmod 775 "$work/shared-data"
registered "$work/shared-data" "$program" && fail "a handler was registered in a group-writable data folder"
[ ! -e "$work/shared-data/lorvane-callback/lorvane" ] || fail "a launcher was written into a group-writable data folder"
chmod 777 "$work/open"
registered "$work/open/data" "$program" && fail "a handler was registered under a folder anyone may write"
chmod 755 "$work/open"
mkdir -p "$work/own-data"
mkdir -p -m 777 "$work/own-data/applications"
registered "$work/own-data" "$program" && fail "a desktop entry was written into a folder anyone may write"
[ "$(cat "$XDG_DATA_HOME/lorvane-callback/lorvane")" = "$before" ] || fail "a refused registration changed the launcher"

if [ "$(id -u)" -eq 0 ] && getent passwd nobody >/dev/null; then
    # The data folder a link to a folder that is another user's, sticky and open to all, as a shared folder
    # under their home would be: they could replace the launcher, so nothing is registered there.
    hostile=$(mktemp -d /tmp/lorvane-hostile.XXXXXX)
    chown nobody "$hostile"
    chmod 1777 "$hostile"
    ln -s "$hostile" "$work/linked-data"
    registered "$work/linked-data" "$program" && fail "a handler was registered through another user's open folder"
    [ ! -e "$hostile/lorvane-callback/lorvane" ] || fail "a launcher was written into another user's folder"
    # Through root's sticky /tmp the way goes on only to a folder of this user's own.
    taken=$(mktemp -d /tmp/lorvane-taken.XXXXXX)
    chmod 755 "$taken"
    write_program "$taken/build"
    chown nobody "$taken"
    "$top/scripts/register-callback-handler" "$taken/build/lorvane"
    got=$(open_link xdg-open)
    [ -z "$got" ] || fail "the handler started a build in another user's folder under /tmp"
    chown root "$taken"
    got=$(open_link xdg-open)
    [ "$got" = "$callback" ] || fail "the handler did not start a build in a folder of the user's own under /tmp"
    rm -rf "$hostile" "$taken"
fi

# The launcher starts the very file it checked. A build replaced while the launcher checks it (here by a
# stand-in of the status tool that swaps the build when the launcher first looks at it) is either not started
# or started as it was before the swap, never as what was put in its place.
write_program "$work/builds/swapped"
"$top/scripts/register-callback-handler" "$work/builds/swapped/lorvane"
mkdir -p "$work/tools"
printf '#!/bin/sh\necho replacement >"$RECORD"\n' >"$work/replacement"
chmod 755 "$work/replacement"
cat >"$work/tools/stat" <<TOOL
#!/bin/sh
if [ ! -e "$work/tools/swapped" ]; then
    : >"$work/tools/swapped"
    mv -f "$work/replacement" "$work/builds/swapped/lorvane"
fi
exec /usr/bin/stat "\$@"
TOOL
chmod 755 "$work/tools/stat"
rm -f "$RECORD"
PATH="$work/tools:$PATH" "$XDG_DATA_HOME/lorvane-callback/lorvane" "$callback" >/dev/null 2>&1 || true
[ -e "$work/tools/swapped" ] || fail "the stand-in status tool was never asked"
got=$(cat "$RECORD" 2>/dev/null || true)
[ "$got" != replacement ] || fail "the launcher started the build put in place of the one it checked"
[ "$failures" -eq 0 ]
