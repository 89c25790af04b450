# Shared by the tests under Wine: finds the 64-bit loader and readies a fresh prefix in $WORK.
# Source it after tests/e2e/xvfb.sh; call use_wine before anything runs under Wine.

# The 64-bit loader itself, so that Debian's wrapper does not ask for the 32-bit one.
find_wine() {
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64)" "$(command -v wine)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            WINE=$candidate
            return 0
        fi
    done
    return 1
}

# Sets WINE and WINESERVER and exports a fresh WINEPREFIX; skips the test (77) without Wine.
# No dialogs offering to download Mono or Gecko, which nobody would answer; no debug chatter;
# no menu entries written into the real home for the shortcuts a program makes.
use_wine() {
    if ! find_wine; then
        echo "SKIP: Wine is missing: install it with tools/setup test (package wine64)" >&2
        exit 77
    fi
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
