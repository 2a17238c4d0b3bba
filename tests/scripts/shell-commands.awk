# Prints the commands a bash script runs, one "LINE NAME" a line, and "LINE ?NAME" for a command the script
# only looks for (`command -v NAME`) before it decides to run it. A small reading of bash, enough for this
# project's scripts: quotes, command and process substitution, here-documents, case patterns, [[ ]] and
# arithmetic; commands named through a variable are not reported, and neither are the script's own functions
# or bash's keywords and builtins.
BEGIN {
    split("if then else elif fi do done while until for in case esac select function time { } ! [[ ]] " \
          "alias bg bind break builtin caller cd command compgen complete compopt continue declare dirs " \
          "disown echo enable eval exec exit export false fc fg getopts hash help history jobs kill let " \
          "local logout mapfile popd printf pushd pwd read readarray readonly return set shift shopt " \
          "source suspend test times trap true type typeset ulimit umask unalias unset wait . : [", names, " ")
    for (i in names) builtin[names[i]] = 1
    # Words after which the next word is still a command; the options and assignments between are skipped.
    split("if then else elif do while until ! time { exec sudo env nohup timeout", names, " ")
    for (i in names) prefix[names[i]] = 1
}

{
    text = text $0 "\n"
    # The script's own functions, wherever they are defined.
    if ($0 ~ /^[ \t]*[A-Za-z_][A-Za-z0-9_-]*\(\)/) {
        name = $0
        sub(/^[ \t]*/, "", name)
        sub(/\(.*/, "", name)
        function_name[name] = 1
    }
}

END {
    n = length(text)
    line = 1
    depth = 0          # open command substitutions, subshells and process substitutions
    quoted = 0         # inside "…" at this depth
    start = 1          # the next word is in command position
    probe = 0          # the previous word was `command -v`
    casestate = 0      # 1: after `case`, waiting for `in`; 2: reading a pattern up to its `)`
    brackets = 0       # inside [[ ]]
    word = ""
    heredocs = 0
    for (i = 1; i <= n; i++) {
        c = substr(text, i, 1)
        if (c == "\n") {
            finish()
            line++
            if (heredocs > 0) {
                skip_heredocs()
                continue
            }
            if (!quoted && !brackets && casestate != 2) start = 1
            continue
        }
        if (c == "\\") {
            if (substr(text, i + 1, 1) == "\n") line++
            else word = word "?"
            i++
            continue
        }
        if (quoted) {
            if (c == "\"") { quoted = 0; word = word "\"" ; continue }
            if (c == "$" && substr(text, i + 1, 1) == "(" && substr(text, i + 2, 1) != "(") {
                open_substitution()
                i++
                continue
            }
            word = word c
            continue
        }
        if (c == "'" || (c == "$" && substr(text, i + 1, 1) == "'")) {
            if (c == "$") i++
            j = index(substr(text, i + 1), "'")
            if (j == 0) j = n - i
            gap = substr(text, i + 1, j - 1)
            line += gsub(/\n/, "", gap)
            word = word "'q'"
            i += j
            continue
        }
        if (c == "\"") { quoted = 1; word = word "\""; continue }
        if (c == "#" && word == "") {
            j = index(substr(text, i), "\n")
            i += (j ? j - 2 : n)
            continue
        }
        if (c == "$" && substr(text, i + 1, 2) == "((") { i = skip_parens(i + 1); word = word "$n"; continue }
        if (c == "$" && substr(text, i + 1, 1) == "{") { i = skip_braces(i + 1); word = word "$v"; continue }
        if (c == "$" && substr(text, i + 1, 1) == "(") { open_substitution(); i++; continue }
        if (c == "(" && substr(text, i + 1, 1) == "(" && word == "") { i = skip_parens(i); start = 0; continue }
        if (c == "(" && word ~ /=$/) {
            # An array's elements are words, not commands; command substitutions among them still run.
            finish()
            stack[++depth] = quoted
            start = 0
            continue
        }
        if ((c == "<" || c == ">") && substr(text, i + 1, 1) == "(") {
            finish()
            open_substitution()
            i++
            continue
        }
        if (c == "<" && substr(text, i + 1, 1) == "<" && substr(text, i + 2, 1) != "<" &&
            substr(text, i - 1, 1) != "<") {
            finish()
            read_heredoc_word(i + 2)
            continue
        }
        if (c == "(" ) {
            if (word != "" && substr(text, i + 1, 1) == ")") {
                # name() { … }: the script's own function.
                function_name[word] = 1
                word = ""
                i++
                continue
            }
            finish()
            if (casestate == 2) continue
            stack[++depth] = quoted
            quoted = 0
            start = 1
            continue
        }
        if (c == ")") {
            finish()
            if (casestate == 2) { casestate = 3; start = 1; continue }
            if (depth > 0) { quoted = stack[depth--]; start = 0 }
            continue
        }
        if (c == "&" && (substr(text, i - 1, 1) == ">" || substr(text, i - 1, 1) == "<")) continue
        if (c == ";" || c == "|" || c == "&") {
            finish()
            if (c == ";" && substr(text, i + 1, 1) == ";") { i++; if (casestate) casestate = 2; start = 0; continue }
            if (c == "&" && substr(text, i + 1, 1) == ">") continue
            if (c == "|" && casestate == 2) continue
            if (!brackets) start = 1
            continue
        }
        if (c == "<" || c == ">") {
            finish()
            redirect = 1
            continue
        }
        if (c == " " || c == "\t") { finish(); continue }
        word = word c
    }
    finish()
}

function open_substitution() {
    finish()
    redirect = 0
    stack[++depth] = quoted
    quoted = 0
    start = 1
}

# The end of a word: reports it when it names a command.
function finish(   w) {
    w = word
    word = ""
    if (w == "") return
    if (redirect) { redirect = 0; return }
    if (w == "[[") brackets = 1
    if (w == "]]") { brackets = 0; return }
    if (casestate == 1) { if (w == "in") { casestate = 2; start = 0 } return }
    if (casestate == 2 || casestate == 3) {
        if (w == "esac") { casestate = 0; start = 0; return }
        if (casestate == 2) return
    }
    if (!start) return
    if (w == "case") { casestate = 1; start = 0; return }
    if (probe == 1) {
        probe = 0
        start = 0
        if (w ~ /^[A-Za-z_][A-Za-z0-9_.+-]*$/) print line, "?" w
        return
    }
    if (probe == 2) {
        if (w == "-v" || w == "-V") { probe = 1; return }
        probe = 0
        if (w ~ /^-/) { probe = 2; return }
    }
    if (w == "command") { probe = 2; return }
    if (w in prefix) {
        after_prefix = 1
        # sudo, env, nohup and timeout are programs themselves.
        if (!(w in builtin))
            print line, w
        return
    }
    if (after_prefix && (w ~ /^-/ || w ~ /=/ || w ~ /^[0-9.]+[smhd]?$/)) return
    if (w ~ /^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=/) return
    after_prefix = 0
    start = 0
    if (w !~ /^[A-Za-z_][A-Za-z0-9_.+-]*$/) return
    if (w in builtin || w in function_name) return
    if (w == "for" || w == "select") { start = 0; return }
    print line, w
}

function skip_parens(k,   level, ch) {
    level = 0
    for (; k <= n; k++) {
        ch = substr(text, k, 1)
        if (ch == "\n") line++
        if (ch == "(") level++
        if (ch == ")" && --level == 0) {
            while (substr(text, k + 1, 1) == ")") k++
            return k
        }
    }
    return n
}

function skip_braces(k,   level, ch) {
    level = 0
    for (; k <= n; k++) {
        ch = substr(text, k, 1)
        if (ch == "{") level++
        if (ch == "}" && --level == 0) return k
    }
    return n
}

# << WORD, <<- WORD, << 'WORD', << "WORD": the body from the next line on is text, not commands.
function read_heredoc_word(k,   ch, delimiter) {
    if (substr(text, k, 1) == "-") k++
    while (substr(text, k, 1) == " ") k++
    delimiter = ""
    for (; k <= n; k++) {
        ch = substr(text, k, 1)
        if (ch == "'" || ch == "\"") continue
        if (ch !~ /[A-Za-z0-9_]/) break
        delimiter = delimiter ch
    }
    heredoc[++heredocs] = delimiter
    i = k - 1
}

function skip_heredocs(   h, rest, j, body) {
    for (h = 1; h <= heredocs; h++) {
        while (i < n) {
            rest = substr(text, i + 1)
            j = index(rest, "\n")
            body = j ? substr(rest, 1, j - 1) : rest
            i += j ? j : length(rest)
            line++
            sub(/^\t+/, "", body)
            if (body == heredoc[h]) break
        }
    }
    heredocs = 0
    start = 1
}
