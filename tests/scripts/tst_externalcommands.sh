#!/usr/bin/env bash
# Every program that the scripts, the tests, the benchmarks and the packaging run is there on a fresh machine
# after scripts/install-packages: either a part of the minimal Debian system (debootstrap's minbase variant,
# whose commands minbase-commands.txt lists) or brought by a package of the lists in scripts/packages/, named
# there or needed by one named there. A program that is on this machine only by chance fails here, with the
# package that has it.
set -euo pipefail
top=${1:?usage: tst_externalcommands.sh SOURCE_FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The programs a file runs, "NAME" a line, and "?NAME" for one it only looks for before running it.
shell_commands() { awk -f "$here/shell-commands.awk" "$1" | cut -d' ' -f2; }
# Qt code names the program it starts in a literal: QProcess::start, execute, startDetached, setProgram, the
# tests' runToEnd, and QStandardPaths::findExecutable for one a test needs. A path counts by its last part.
# Read from all files in one pass, as "FILE NAME" lines.
cxx_commands='
        BEGIN {
            call_pattern = "(start|execute|startDetached|setProgram|runToEnd|findExecutable)\\([ \t]*" \
                           "QStringLiteral\\(\"[A-Za-z0-9_./+-]+\"\\)"
        }
        function scan(   rest, call) {
            rest = text
            while (match(rest, call_pattern)) {
                call = substr(rest, RSTART, RLENGTH)
                rest = substr(rest, RSTART + RLENGTH)
                sub(/^[^"]*"/, "", call)
                sub(/".*$/, "", call)
                sub(/.*\//, "", call)
                print file, call
            }
        }
        FNR == 1 { if (file != "") scan(); file = FILENAME; text = "" }
        { text = text " " $0 }
        END { if (file != "") scan() }'

# What the scripts and sources run, as "FILE NAME" lines.
called=$(
    cd "$top"
    for file in scripts/* tests/scripts/*.sh .ci/run bench/*; do
        [ -f "$file" ] && head -n 1 "$file" | grep -q '^#!.*bash' || continue
        shell_commands "$file" | sed "s|^|$file |"
    done
    find tests bench gallery fuzz src \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
        xargs -0 awk "$cxx_commands"
    # cpack, which tst_package runs, in turn runs these to read the program's libraries and to strip it; the
    # build compresses the manual page.
    printf 'cmake/Packaging.cmake %s\n' file dpkg dpkg-shlibdeps objcopy readelf
    echo "src/CMakeLists.txt gzip"
)
[ -n "$called" ] || fail "no command found at all: the reading of the scripts is broken"
# The reading itself, on a script that names one program in each place a command can stand.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=$work/sample.sh
cat >"$sample" <<'EOF'
#!/usr/bin/env bash
helper() { first --option; }
second | third && fourth || ! fifth; sixth
value=$(seventh "$(eighth)") list=(one $(ninth) two)
if tenth; then echo "not $(eleventh) (a word) it's"; fi
case "$value" in
pattern | other) twelfth ;;
*) ;;
esac
cat <<'TEXT'
notacommand
TEXT
while read -r line; do thirteenth <<<"$line" 2>&1 fourteenth-argument; done < <(fifteenth)
command -v sixteenth >/dev/null && sudo -n env A=1 seventeenth
[[ -n "$x" && -z "$y" ]] && 'quoted word' argument # nineteenth in a comment
EOF
read_back=$(shell_commands "$sample" | tr '\n' ' ')
expected="first second third fourth fifth sixth seventh eighth ninth tenth eleventh twelfth cat thirteenth "
expected+="fifteenth ?sixteenth sudo env seventeenth "
[ "$read_back" = "$expected" ] || fail "the reading of a script found \"$read_back\", not \"$expected\""

# The packages a fresh machine gets from the lists: those named and, over and over, those they depend on.
named=$(grep -hv '^#' "$top"/scripts/packages/*.txt | tr -s ' \n' '\n' | grep . | sort -u)
brought=$(
    dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}|${Pre-Depends}, ${Depends}\n' 2>/dev/null |
        awk -F'|' -v named="$(tr '\n' ' ' <<<"$named")" '
            # Package names from a field: alternatives count each, versions and architectures go.
            function names(field, out,   parts, k, n) {
                gsub(/\([^)]*\)/, "", field)
                gsub(/:[a-z0-9]+/, "", field)
                n = split(field, parts, /[,|]/)
                for (k = 1; k <= n; k++) { gsub(/[ \t]/, "", parts[k]); if (parts[k] != "") out[++out[0]] = parts[k] }
            }
            $1 ~ /^ii/ {
                installed[$2] = 1
                depends[$2] = $4
                delete provided; provided[0] = 0
                names($3, provided)
                for (k = 1; k <= provided[0]; k++) provider[provided[k]] = provider[provided[k]] " " $2
            }
            END {
                count = split(named, queue, " ")
                for (k = 1; k <= count; k++) seen[queue[k]] = 1
                for (head = 1; head <= count; head++) {
                    package = queue[head]
                    if (!(package in installed)) {
                        # A virtual package: those installed that provide it.
                        n = split(provider[package], others, " ")
                        for (k = 1; k <= n; k++)
                            if (!(others[k] in seen)) { seen[others[k]] = 1; queue[++count] = others[k] }
                        continue
                    }
                    print package
                    delete wanted; wanted[0] = 0
                    names(depends[package], wanted)
                    for (k = 1; k <= wanted[0]; k++)
                        if (!(wanted[k] in seen)) { seen[wanted[k]] = 1; queue[++count] = wanted[k] }
                }
            }' | sort -u
)

# The package that has each program on this machine, as "NAME PACKAGE" lines: by its path, then by the file a
# link leads to (an alternative such as awk), read from dpkg's file lists in one pass (dpkg-query -S takes a
# second or more per question).
owners() {
    local name path candidate
    while read -r name; do
        path=$(command -v "$name" 2>/dev/null || true)
        [ "${path:0:1}" = / ] || continue
        for candidate in "$path" "/usr${path#/usr}" "${path#/usr}" "$(readlink -f "$path")"; do
            echo "$name $candidate"
        done
    done | sort -u >"$work/candidates"
    cut -d' ' -f2 "$work/candidates" | sort -u >"$work/paths"
    grep -HxF -f "$work/paths" /var/lib/dpkg/info/*.list 2>/dev/null |
        sed -E 's|^/var/lib/dpkg/info/([^:/]+)(:[a-z0-9]+)?\.list:|\1 |' |
        awk 'NR == FNR { owner[$2] = $1; next } ($2 in owner) && !($1 in seen) { seen[$1] = 1; print $1, owner[$2] }' \
            - "$work/candidates"
}

minbase=$(grep -v '^#' "$here/minbase-commands.txt")
optional=$(awk '$2 ~ /^\?/ { print $1, substr($2, 2) }' <<<"$called")
names=$(awk '{ sub(/^\?/, "", $2); print $2 }' <<<"$called" | sort -u)
owned=$(owners <<<"$names")
while read -r name; do
    files=$(awk -v name="$name" '$2 == name { print $1 }' <<<"$called" | sort -u | tr '\n' ' ')
    grep -qxF "$name" <<<"$minbase" && continue
    path=$(command -v "$name" 2>/dev/null || true)
    if [ -z "$path" ] || [ "${path:0:1}" != / ]; then
        # Looked for first (command -v) in every file that runs it: it may be missing.
        all_optional=yes
        for file in $files; do grep -qxF "$file $name" <<<"$optional" || all_optional=no; done
        [ "$all_optional" = yes ] ||
            fail "$name (run by ${files% }) is not installed here, and no list in scripts/packages/ brings it"
        continue
    fi
    package=$(awk -v name="$name" '$1 == name { print $2 }' <<<"$owned")
    if [ -z "$package" ]; then
        fail "$name (run by ${files% }) at $path belongs to no Debian package"
    elif ! grep -qxF "$package" <<<"$brought"; then
        all_optional=yes
        for file in $files; do grep -qxF "$file $name" <<<"$optional" || all_optional=no; done
        [ "$all_optional" = yes ] ||
            fail "$name (run by ${files% }) comes from the Debian package $package, which no list in" \
                "scripts/packages/ brings: add it to the list of the purpose that needs it"
    fi
done <<<"$names"

[ "$failures" -eq 0 ] && echo "PASS: every program run is part of a minimal system or brought by the package lists"
[ "$failures" -eq 0 ]
