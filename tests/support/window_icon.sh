# shellcheck shell=sh
# shellcheck disable=SC2034 # what it sets is read by the scripts that source it
# Shared by the window tests: checks the icon a window shows its desktop. Source it; DISPLAY must
# be set and fail defined (tests/support/kit.sh).

# The ARGB of the icon tile's sky blue, RGB(79, 190, 255), opaque.
ICON_SKY=4283416319

# Fails unless a window whose title starts with $1 carries a _NET_WM_ICON whose first image is
# square and at least a quarter the tile's sky: the program's own icon, not a default one.
check_window_icon() {
    windows=$(xdotool search --name "^$1") || fail "no window titled \"$1...\" to read an icon from"
    for window in $windows; do
        icon=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c ' $0+' _NET_WM_ICON 2>/dev/null |
            sed -n 's/^_NET_WM_ICON //p' | tr -d ' ')
        [ -n "$icon" ] && break
    done
    [ -n "$icon" ] || fail "the window carries no icon (_NET_WM_ICON is not set)"
    # Width, height, then width x height pixels: count the sky among them.
    result=$(echo "$icon" | tr ',' '\n' | awk -v sky="$ICON_SKY" '
        NR == 1 { w = $1 } NR == 2 { h = $1 }
        NR > 2 && NR <= 2 + w * h && $1 == sky { n++ }
        END { printf "%d %d %d", w, h, n }')
    read -r width height sky <<EOF
$result
EOF
    if [ "$width" -eq 0 ] || [ "$width" -ne "$height" ]; then
        fail "the window's icon is $width x $height pixels"
    fi
    [ "$sky" -ge $((width * height / 4)) ] ||
        fail "the window's $width x $height icon is not the bird's tile: $sky pixels of its sky blue"
    # For the caller's report.
    ICON_SIZE=$width
}
