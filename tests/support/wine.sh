# shellcheck shell=sh
# Shared by the tests under Wine: readies a fresh prefix in $WORK for the loader in $WINE (the
# 64-bit loader itself, /usr/lib/wine/wine64, so that Debian's wrapper does not ask for the 32-bit
# one; tests/CMakeLists.txt finds it). Source it after kit.sh; call use_wine before anything runs
# under Wine.

# Sets WINESERVER and exports a fresh WINEPREFIX. No dialogs offering to download Mono or Gecko,
# which nobody would answer; no debug chatter; no menu entries written into the real home for the
# shortcuts a program makes.
use_wine() {
    [ -n "${WINE:-}" ] && [ -x "$WINE" ] || fail "no Wine loader at '${WINE:-}'"
    WINESERVER=/usr/lib/wine/wineserver64
    [ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
    export WINEPREFIX="$WORK/wineprefix" WINELOADER="$WINE" WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    trap stop_wine EXIT
}

stop_wine() {
    [ -n "$WINESERVER" ] && "$WINESERVER" -k 2>/dev/null
    cleanup
}

# Waits up to $1 seconds for every program in the prefix to end (and the registry to be saved).
wait_for_wine() {
    timeout "$1" "$WINESERVER" -w || fail "Wine's programs still run after $1 s"
}
