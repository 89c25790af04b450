#!/bin/sh
# The Windows installer under Wine, in a fresh prefix on a private Xvfb: run silently (/S), it
# puts the game in the user's programs folder with a Start-menu shortcut and an entry in the
# installed-apps list; the installed game opens its window, shows the frame rate and ends with
# exit code 0 when closed; the uninstaller, run as that entry says, leaves no file and no registry
# key of the game behind.
# Usage: windows_install_test.sh SETUP_EXE XCLOSE VERSION WINE
SETUP=$1
XCLOSE=$2
VERSION=$3
WINE=$4
# shellcheck source=tests/support/kit.sh
. "$(dirname "$0")/../support/kit.sh"
# shellcheck source=tests/support/wine.sh
. "$(dirname "$0")/../support/wine.sh"

use_wine
[ -f "$SETUP" ] || fail "$SETUP does not exist: ./build-windows did not make it"
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plumvane'

# Every file in the prefix's drive C and every registry line, to compare before and after.
snapshot() {
    (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort) >"$WORK/$1.files"
    cat "$WINEPREFIX"/*.reg | grep -i plumvane >"$WORK/$1.reg"
}

start_xvfb
started=$(date +%s)
"$WINE" wineboot --init >"$WORK/wineboot.log" 2>&1 || fail "wineboot could not make the prefix"
wait_for_wine 240
snapshot before
pass "a fresh prefix after $(($(date +%s) - started)) s"

# Windows gives a per-user install no other home than the user's local application data.
"$WINE" "$SETUP" /S >"$WORK/setup.log" 2>&1 || fail "the installer exited with code $?"
wait_for_wine 120
installed=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/Plumvane' -type d)
[ -n "$installed" ] || fail "nothing was installed in the user's AppData/Local/Programs/Plumvane"
printf '%s\n' LICENSE.txt README.txt THIRD-PARTY.txt plumvane.exe uninstall.exe >"$WORK/expected"
(cd "$installed" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$WORK/installed"
diff -u "$WORK/expected" "$WORK/installed" >&2 ||
    fail "the installed files differ (- missing, + unexpected)"
pass "installed into ${installed#"$WINEPREFIX/"}, with the licence and the third-party notices"

shortcut=$(find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/Plumvane.lnk')
[ -n "$shortcut" ] || fail "no Start-menu shortcut Plumvane.lnk"
# A shortcut keeps its target's path (and here its icon's) as text among its binary fields.
LC_ALL=C grep -aqi 'Plumvane\\plumvane.exe' "$shortcut" ||
    fail "the Start-menu shortcut does not point at the installed plumvane.exe"
pass "the Start-menu shortcut points at the installed game"

"$WINE" reg query "$KEY" 2>/dev/null | tr -d '\r' >"$WORK/entry" || fail "no registry key $KEY"
# Each value the installed-apps list reads: its name, type and a pattern for its data.
while read -r name type pattern; do
    line=$(grep -E "^ +$name +$type +" "$WORK/entry") || fail "the entry has no $type $name"
    data=$(printf "%s\n" "$line" | sed -E "s/^ +$name +$type +//")
    printf "%s\n" "$data" | grep -Eq "$pattern" || fail "the entry's $name is \"$data\", expected /$pattern/"
done <<EOF2
DisplayName REG_SZ ^Plumvane$
DisplayVersion REG_SZ ^$VERSION$
Publisher REG_SZ ^The Plumvane developers$
DisplayIcon REG_SZ \\\\Plumvane\\\\plumvane\.exe,0$
UninstallString REG_SZ ^"C:\\\\.*\\\\Plumvane\\\\uninstall\.exe"$
QuietUninstallString REG_SZ ^"C:\\\\.*\\\\Plumvane\\\\uninstall\.exe" /S$
NoModify REG_DWORD ^0x1$
NoRepair REG_DWORD ^0x1$
EstimatedSize REG_DWORD ^0x[0-9a-f]{3,}$
EOF2
pass "the installed-apps entry names Plumvane $VERSION, its publisher, icon and uninstaller"

start_game "$WINE" "$installed/plumvane.exe"
wait_for_window 60000 title
check_first_title "$WINDOW_INFO"
wait_for_caption 15000
pass "the installed game shows \"$CAPTION\""
close_window 30000 "the installed game still runs 30 s after the close request"
[ "$EXIT_CODE" -eq 0 ] || fail "the installed game exited with code $EXIT_CODE after the close request"
pass "the close request ended the installed game with exit code 0"
wait_for_wine 60

# The uninstaller as the entry has it; it finishes in a copy of itself, hence the wait.
quiet=$(grep -E '^ +QuietUninstallString ' "$WORK/entry" | sed -E 's/^ +QuietUninstallString +REG_SZ +//')
uninstaller=$(printf "%s\n" "$quiet" | sed -E 's/^"([^"]*)".*/\1/')
"$WINE" "$uninstaller" /S >"$WORK/uninstall.log" 2>&1 ||
    fail "the uninstaller exited with code $?: $(cat "$WORK/uninstall.log")"
wait_for_wine 120
# The uninstaller's copy in Temp is deleted at the next start of Windows, as it scheduled.
"$WINE" wineboot --restart >>"$WORK/wineboot.log" 2>&1 || fail "wineboot could not restart"
wait_for_wine 120

snapshot after
if ! diff -u "$WORK/before.files" "$WORK/after.files" >"$WORK/files.diff"; then
    grep '^+[^+]' "$WORK/files.diff" >"$WORK/left" && {
        sed 's/^+/  /' "$WORK/left" >&2
        fail "the uninstaller left these in drive_c"
    }
fi
if [ -s "$WORK/after.reg" ]; then
    sed 's/^/  /' "$WORK/after.reg" >&2
    fail "the registry still names Plumvane"
fi
"$WINE" reg query "$KEY" >/dev/null 2>&1 && fail "the uninstall entry $KEY is still there"
pass "the uninstaller left nothing of the game in drive_c or the registry"
