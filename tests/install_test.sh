#!/usr/bin/env bash
# cmake --install into a scratch prefix: every file in its place; the headers
# usable from C on their own and stating the version and the record layout; the C example host
# built against the installed tree through pkg-config and through
# find_package, and run with the plug-in path each of them gives; the manual
# page and the bash completion; the Python example searching this layout's
# plug-in directory; and the installed command finding the installed plug-in
# beside itself, also after the whole tree has been moved.
#   install_test.sh CMAKE BUILD_DIR WORK_DIR C_COMPILER C_FLAGS SOURCE_DIR VERSION LIBDIR
# (C_FLAGS: those of the build, e.g. a sanitizer's, which a host of an
# instrumented plug-in needs too; LIBDIR: the library directory relative to
# the prefix, e.g. lib/x86_64-linux-gnu.)
set -euo pipefail
cmake=$1 build=$2 work=$3 cc=$4 c_flags=$5 src=$6 version=$7 libdir=$8
read -ra build_cflags <<<"$c_flags"
fail() { echo "FAIL: $*" >&2; exit 1; }
expected=$src/examples/c/expected.txt
plugindir=$libdir/mathphys

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/staged" >"$work/install.log"
p=$work/staged

for f in bin/mathphys "$plugindir/libmathphys.so" \
         include/mathphys/value.h include/mathphys/functions.h include/mathphys/version.h \
         "$libdir/pkgconfig/mathphys.pc" \
         "$libdir/cmake/mathphys/mathphysConfig.cmake" "$libdir/cmake/mathphys/mathphysConfigVersion.cmake" \
         share/man/man1/mathphys.1.gz share/bash-completion/completions/mathphys \
         share/doc/mathphys/README.md share/doc/mathphys/LICENSE share/doc/mathphys/NOTICE \
         share/doc/mathphys/copyright share/doc/mathphys/changelog.gz \
         share/doc/mathphys/copyright.GSL share/doc/mathphys/GPL-3; do
  [ -f "$p/$f" ] || fail "$f is not installed"
done
[ -x "$p/bin/mathphys" ] || fail "bin/mathphys is not executable"
grep -q 'GNU Scientific Library' "$p/share/doc/mathphys/copyright.GSL" \
  || fail "copyright.GSL is not GSL's notice"
zcmp "$p/share/doc/mathphys/changelog.gz" "$src/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"

# The installed headers alone compile as strict C11, and version.h states
# the version of the project, as --version does (name and version, then the
# licence).
cat >"$work/header.c" <<'C'
#include <mathphys/functions.h>
#include <mathphys/version.h>
#include <stdio.h>
int main(void)
{
    printf("%s %d.%d.%d\n", MATHPHYS_VERSION, MATHPHYS_VERSION_MAJOR, MATHPHYS_VERSION_MINOR,
           MATHPHYS_VERSION_PATCH);
    return RVAL((value){0}) != 0.0;
}
C
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror -I "$p/include" "$work/header.c" -o "$work/header" \
  || fail "the installed headers do not compile as C11"
[ "$("$work/header")" = "$version $version" ] || fail "version.h says '$("$work/header")', not $version"
"$p/bin/mathphys" --version >"$work/version.txt" || fail "mathphys --version failed"
[ "$(sed -n 1p "$work/version.txt")" = "mathphys $version" ] \
  || fail "--version begins '$(sed -n 1p "$work/version.txt")'"
grep -q '^License GPL-3.0-or-later' <<<"$(sed -n 2p "$work/version.txt")" \
  || fail "the second line of --version is not the licence: '$(sed -n 2p "$work/version.txt")'"

# pkg-config: the version, the header directory and the plug-in's directory
# of this prefix; the C host built with its Cflags runs with that plug-in.
export PKG_CONFIG_PATH=$p/$libdir/pkgconfig PKG_CONFIG_LIBDIR=/nonexistent
[ "$(pkg-config --modversion mathphys)" = "$version" ] || fail "pkg-config --modversion"
[ "$(pkg-config --variable=plugindir mathphys)" = "$p/$plugindir" ] \
  || fail "plugindir is '$(pkg-config --variable=plugindir mathphys)', not $p/$plugindir"
[ "$(pkg-config --variable=plugin mathphys)" = "$p/$plugindir/libmathphys.so" ] \
  || fail "plugin is '$(pkg-config --variable=plugin mathphys)'"
# The record layout the plug-in was built for, in mathphys.pc and fixed in
# the installed value.h.
for v in INTEGER_BITS:host_integer_bits REJECTED_TYPE:host_rejected_type; do
  built=$(sed -n "s/^MATHPHYS_HOST_${v%%:*}:STRING=//p" "$build/CMakeCache.txt")
  [ -n "$built" ] && [ "$(pkg-config --variable="${v#*:}" mathphys)" = "$built" ] \
    || fail "mathphys.pc: ${v#*:} is '$(pkg-config --variable="${v#*:}" mathphys)', the build's $built"
  grep -qx "#define MATHPHYS_HOST_${v%%:*} $built /\* as this plug-in was built \*/" \
    "$p/include/mathphys/value.h" || fail "the installed value.h does not fix MATHPHYS_HOST_${v%%:*} $built"
done
read -ra cflags <<<"$(pkg-config --cflags mathphys)"
"$cc" "${build_cflags[@]}" -std=c11 -Wall -Wextra -Wpedantic -Werror "${cflags[@]}" "$src/examples/c/host.c" -ldl \
  -o "$work/host-pkg-config" || fail "host.c does not build with pkg-config's flags"
"$work/host-pkg-config" "$(pkg-config --variable=plugindir mathphys)/libmathphys.so" \
  | diff -u "$expected" - || fail "the C host built with pkg-config"

# Relocate the tree: the command must find the plug-in relative to itself,
# and the CMake package is relative to its own file.
mv "$p" "$work/moved"
p=$work/moved
out=$("$p/bin/mathphys" 'Hn(3, 2)') || fail "installed command failed: $out"
[ "$out" = 'Hn(3, 2) = 40' ] || fail "installed command printed '$out'"

# find_package(mathphys) from the moved tree: mathphys::headers and the
# plug-in's path, with which the host runs.
"$cmake" -S "$src/examples/c" -B "$work/host-cmake" -DCMAKE_PREFIX_PATH="$p" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$c_flags -Wall -Wextra -Wpedantic -Werror" \
  >"$work/host-cmake.log" 2>&1 || { cat "$work/host-cmake.log" >&2; fail "find_package(mathphys)"; }
"$cmake" --build "$work/host-cmake" >>"$work/host-cmake.log" 2>&1 \
  || { cat "$work/host-cmake.log" >&2; fail "host.c does not build with mathphys::headers"; }
plugin=$(cat "$work/host-cmake/mathphys-plugin")
[ "$plugin" -ef "$p/$plugindir/libmathphys.so" ] || fail "find_package gives the plug-in '$plugin'"
grep -q "mathphys $version, plug-in" "$work/host-cmake.log" || fail "find_package gives no mathphys_VERSION $version"
"$work/host-cmake/host" "$plugin" | diff -u "$expected" - || fail "the C host built with find_package"

# The manual page, found by man in this tree: written without a warning
# from man (groff) at 80 columns, with the sections a reader looks for, the
# twelve functions with their domains and the version.
MANPATH=$p/share/man man -P cat mathphys 2>"$work/man.err" >"$work/man.txt" || fail "man mathphys"
page=$p/share/man/man1/mathphys.1.gz
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
man_text=$(MANWIDTH=80 man -P cat -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FUNCTIONS ENVIRONMENT FILES 'EXIT STATUS' \
               EXAMPLES 'SEE ALSO'; do
  grep -qx "$section" <<<"$man_text" || fail "the manual page has no $section section"
done
for o in --lib --table --parametric --range --svg --ylim --title --list --help --version; do
  grep -q -- "$o" <<<"$man_text" || fail "the manual page does not describe $o"
done
forms=$("$p/bin/mathphys" --list | sed -n 's/^  \([A-Za-z_0-9]*(.*)\)  .*/\1/p')
[ "$(wc -l <<<"$forms")" -eq 12 ] || fail "--list gives no twelve call forms: $forms"
while IFS= read -r f; do
  grep -qF -- "$f" <<<"$man_text" || fail "the manual page does not describe $f"
done <<<"$forms"
grep -q 'MATHPHYS_PLUGIN' <<<"$man_text" || fail "the manual page does not name MATHPHYS_PLUGIN"
grep -qF "$plugindir/libmathphys.so" <<<"$man_text" || fail "the manual page does not name $plugindir"
grep -q "mathphys $version" "$work/man.txt" || fail "the manual page does not state the version"

# The completion: options after "-", the twelve functions (those of --list)
# elsewhere, each with an opening single quote when none was typed (a call's
# parentheses unquoted are a shell syntax error), inside a quote typed as
# typed; file names after --lib.
complete_words() {
  # shellcheck disable=SC1091,SC2034
  (source "$p/share/bash-completion/completions/mathphys"
   COMP_WORDS=(mathphys "$@"); COMP_CWORD=$#
   _mathphys
   printf '%s\n' "${COMPREPLY[@]}")
}
functions=$("$p/bin/mathphys" --list | sed -n 's/^  \([A-Za-z_0-9]*\)(.*/\1(/p' | sort)
[ "$(wc -l <<<"$functions")" -eq 12 ] || fail "--list does not show twelve functions: $functions"
[ "$(complete_words '' | sort)" = "$(sed "s/^/'/" <<<"$functions")" ] \
  || fail "completion of a call: $(complete_words '')"
[ "$(complete_words Hn)" = "'Hn(" ] || fail "completion of Hn: $(complete_words Hn)"
[ "$(complete_words '"gsl_Pnm')" = "$(printf '"gsl_Pnm(\n"gsl_Pnm(n, m, x)')" ] \
  || fail "completion inside a double quote: $(complete_words '"gsl_Pnm')"
# What the completion gives, with the rest of the call typed, is one word
# for the shell: the call as the command reads it.
call="$(complete_words gsl_Pnm)3, 1, 0.5)'"
[ "$(eval "\"\$p/bin/mathphys\" $call")" = 'gsl_Pnm(3, 1, 0.5) = -0.3247595264191645' ] \
  || fail "the completed call $call does not run"
[ "$(complete_words "'gsl_P" | sort)" = "$(printf "'gsl_Pn(\n'gsl_Pnm(")" ] \
  || fail "completion inside a quote: $(complete_words "'gsl_P")"
[ "$(complete_words --ta)" = --table ] || fail "completion of --ta: $(complete_words --ta)"
[ "$(complete_words --v)" = --version ] || fail "completion of --v: $(complete_words --v)"
options=$(complete_words -)
for o in --lib --table --parametric --range --svg --list --help; do
  grep -qx -- "$o" <<<"$options" || fail "the completion does not offer $o"
done
[ "$(cd "$p/bin" && complete_words --lib math)" = mathphys ] || fail "no file names after --lib"
[ -z "$(complete_words --range '')" ] || fail "completion offers words for --range"

# The same as a user meets it: each line is typed into an interactive bash
# on a pseudo-terminal (readline, no inputrc, the completion sourced), Tab
# pressed where \t stands, and the completed line run as
# `printf '[%s]\n' LINE` (Ctrl-A puts printf before it), which shows the
# words the shell makes of it, or its syntax error.
cat >"$work/typed.py" <<'PY'
import os, pty, select, sys, time
completion, keys = sys.argv[1], sys.argv[2].replace("\\t", "\t")
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(PS1="$ ", INPUTRC="/dev/null", TERM="dumb", HISTFILE="/dev/null")
    os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
def read_until(marker):
    out, end = b"", time.time() + 10
    while (marker is None or marker not in out) and time.time() < end:
        if select.select([fd], [], [], 0.1)[0]:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    return out
os.write(fd, b"bind 'set bell-style none'; source '" + completion.encode() + b"'; echo RE''ADY\n")
read_until(b"READY\r\n")
os.write(fd, keys.encode() + b"\x01printf '[%s]\\n' \rexit\r")
out = read_until(None).decode(errors="replace")  # to the end: bash has exited
for _ in range(50):
    if os.waitpid(pid, os.WNOHANG) != (0, 0):
        break
    time.sleep(0.1)
else:  # still reading: a quote left open
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    print("bash did not finish the line")
for line in out.replace("\r", "").split("\n"):
    if (line.startswith("[") and line.endswith("]")) or "syntax error" in line:
        print(line)
PY
typed() { /usr/bin/python3 -B "$work/typed.py" "$p/share/bash-completion/completions/mathphys" "$1"; }
# A call completes to one the shell accepts and the command reads, whether a
# single or a double quote or none was typed, and after an ambiguous Tab.
for keys in "mathphys 'gsl_Pnm\t3, 1, 0.5)'" 'mathphys "gsl_Pnm\t3, 1, 0.5)"' \
            "mathphys gsl_Pnm\t3, 1, 0.5)'" "mathphys 'gsl_P\tm\t3, 1, 0.5)'"; do
  got=$(typed "$keys")
  [ "$got" = "$(printf '[mathphys]\n[gsl_Pnm(3, 1, 0.5)]')" ] || fail "typing $keys gives: $got"
done
[ "$("$p/bin/mathphys" 'gsl_Pnm(3, 1, 0.5)')" = 'gsl_Pnm(3, 1, 0.5) = -0.3247595264191645' ] \
  || fail "the completed call does not run"
# Short options and unique prefixes of long ones complete a file name as the
# long options do; --range takes no function name, whatever its form.
for keys in "mathphys -s $p/bin/ma\t" "mathphys --sv $p/bin/ma\t" "mathphys --svg=$p/bin/ma\t" \
            "mathphys -lL $p/bin/ma\t"; do
  option=${keys#mathphys }
  option=${option%% *}
  got=$(typed "$keys")
  [ "$got" = "$(printf '[mathphys]\n[%s]\n[%s]' "${option%%=*}" "$p/bin/mathphys")" ] \
    || [ "$got" = "$(printf '[mathphys]\n[%s]' "${option%%=*}=$p/bin/mathphys")" ] \
    || fail "typing $keys gives: $got"
done
[ -z "$(complete_words -r '""')" ] || fail "completion offers words for -r \"\": $(complete_words -r '""')"
for case in '-r "gsl_Pnm\t":-r:gsl_Pnm' "--ra 'Hn\\t':--ra:Hn" '-r H\t:-r:H'; do
  IFS=: read -r keys option word <<<"$case"
  got=$(typed "mathphys $keys")
  [ "$got" = "$(printf '[mathphys]\n[%s]\n[%s]' "$option" "$word")" ] \
    || fail "typing mathphys $keys completes: $got"
done

# The C example host from the build tree with the installed plug-in.
"$work/host-pkg-config" "$p/$plugindir/libmathphys.so" | diff -u "$expected" - \
  || fail "the C host with the installed plug-in"

# The Python example's search includes this layout's plug-in directory under
# /usr/local and /usr (the multiarch one on a multiarch system).
candidates=$(PATH=/nonexistent MATHPHYS_PLUGIN='' /usr/bin/python3 -B -c \
  'import sys; sys.path.insert(0, sys.argv[1]); import mathphys
print("\n".join(p for p, _ in mathphys._candidates()))' "$src/examples/python")
for prefix in /usr/local /usr; do
  grep -qx "$prefix/$plugindir/libmathphys.so" <<<"$candidates" \
    || fail "the Python example does not search $prefix/$plugindir: $candidates"
done

# And it was that plug-in, not another one: spoil it, and the command fails.
: >"$p/$plugindir/libmathphys.so"
if "$p/bin/mathphys" 'Hn(3, 2)' >/dev/null 2>&1; then
  fail "the command ran without its installed plug-in"
fi
# make clean removes every build tree: $(BUILD) and each build-NAME that the
# Makefile, the presets, the scripts and the tools create.
# (An option such as --build-jobs is not a tree, nor is the package
# build-essential that scripts/install-deps names.)
trees=$(cd "$src" && grep -ohE '(^|[^-])\bbuild-[a-z]+\b' Makefile CMakePresets.json scripts/* tools/*.py |
  grep -oE 'build-[a-z]+' | grep -vx 'build-essential' | sort -u)
[ -n "$trees" ] || fail "no build trees found"
clean=$(make -s -C "$src" -n clean BUILD=build)
for t in build $trees; do
  grep -qE "^rm -rf( [^ ]+)* $t( |\$)" <<<"$clean" || fail "make clean leaves $t: $clean"
done
echo "install ok"
