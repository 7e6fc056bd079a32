#!/usr/bin/env bash
# Checks the make-up of a built quindarvel.exe or quindarvel-check.exe: the PE format
# for its architecture, the subsystem (GUI for the run, so that no console ever
# appears; console for the check), no DLL but KERNEL32, USER32 and msvcrt
# (KERNEL32 and msvcrt imported, USER32 loaded by name when a window operation is
# first needed), no symbols, the manifest and the version resource; and its
# hardening: ASLR with relocations (high-entropy on 64-bit), DEP, no time stamp (so
# that builds are reproducible), and the program's code built with the stack
# protector (its objects refer to the guard).
# Usage: check_exe.sh <objdump> <exe> <PE32|PE32+> [gui|console, default gui]
set -uo pipefail
objdump=$1 exe=$2 format=$3 subsystem=${4:-gui}
nm=${objdump%objdump}nm
headers=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

grep -qE "^Magic[[:space:]]+[0-9a-f]+[[:space:]]+\(${format//+/\\+}\)$" <<<"$headers" || fail "not $format"
if [ "$subsystem" = console ]; then
    grep -qE '^Subsystem[[:space:]]+00000003[[:space:]]+\(Windows CUI\)' <<<"$headers" || fail "not the console subsystem"
    # The check program stays small: under 400 KB, its JSON library (some 20 KB) included.
    [ "$(stat -c %s "$exe")" -lt 409600 ] || fail "$(stat -c %s "$exe") bytes, 400 KB or more"
else
    grep -qE '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" || fail "not the GUI subsystem"
fi
dlls=$(grep -E 'DLL Name:' <<<"$headers" | awk '{print toupper($3)}' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.DLL MSVCRT.DLL " ] || fail "imports: $dlls"
"$objdump" -t "$exe" | grep -q '^no symbols$' || fail "not stripped"
text=$(strings "$exe")
grep -qxF 'user32.dll' <<<"$text" || fail "user32.dll is not named for loading"
for needle in 'level="asInvoker"' '>true/pm</dpiAware>' '>PerMonitorV2</dpiAwareness>'; do
    grep -qF "$needle" <<<"$text" || fail "manifest lacks $needle"
done
wide=$(strings -el "$exe")
for needle in ProductName quindarvel FileDescription FileVersion; do
    grep -qxF "$needle" <<<"$wide" || fail "version resource lacks $needle"
done
characteristics=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$headers")
for flag in DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$flag" <<<"$characteristics" || fail "no $flag"
done
if [ "$format" = "PE32+" ]; then
    grep -qw HIGH_ENTROPY_VA <<<"$characteristics" || fail "no HIGH_ENTROPY_VA"
fi
"$objdump" -h "$exe" | grep -q ' \.reloc ' || fail "no relocations: ASLR can't move the image"
grep -qE '^Time/Date[[:space:]]+Thu Jan  1 00:00:00 1970$' <<<"$headers" || fail "a time stamp in the header"
logic="$(dirname "$exe")/libquindarvel_logic.a"
symbols=$("$nm" "$logic" 2>/dev/null)
grep -q ' U _*__stack_chk_guard$' <<<"$symbols" || fail "the logic is built without the stack protector"
label=GUI; [ "$subsystem" = console ] && label=console
[ $failed -eq 0 ] && echo "$exe: $format, $label subsystem, imports $dlls(user32.dll loaded on first use), stripped, manifest and version present; ASLR, DEP, no time stamp, stack protector"
exit $failed
