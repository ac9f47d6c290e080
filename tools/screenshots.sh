#!/bin/sh
# Takes pictures of the desktop program under Xvfb (see the tour program for
# the windows), at 1x and 2x scaling, with and without an icon theme, and of
# the calibration windows (in OUTDIR/calibration).
#
#   tools/screenshots.sh [OUTDIR]     (default: build/screenshots)
#
# Builds what it needs in the release preset, makes a private settings home
# with a sample database of 300 tests (CORVANE_SAMPLE=200000 for one long
# enough to show the progress windows of the long operations), and runs the
# tour program.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshots}
build=$root/build/release

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target corvane corvane_screenshot_tour test_gui_calibration \
    test_gui_calibration_windows test_gui_kvt2_calibration_window test_gui_foj_calibration_window

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CONFIG_DIRS="$home/etc"
mkdir -p "$XDG_CONFIG_HOME/Haldrin" "$XDG_DATA_HOME/corvane-view"
db="$XDG_DATA_HOME/corvane-view/db5.sqlite"
# Each run starts from the same tests (the tour deletes them at its end).
sample="$home/sample.sqlite"
"$build/src/cli/corvane" db init --sample "${CORVANE_SAMPLE:-300}" "$sample"
printf '[General]\nDatabase=%s\n' "$db" > "$XDG_CONFIG_HOME/Haldrin/Corvane-View-machine.ini"

# At 1x and 2x scaling, without an icon theme and with the desktop's.
for scale in 1 2; do
    for theme in none Adwaita; do
        dir="$out/x$scale-$theme"
        mkdir -p "$dir"
        cp "$sample" "$db"
        QT_SCALE_FACTOR=$scale LC_ALL=C.UTF-8 \
            xvfb-run -a -s "-screen 0 $((1400 * scale))x$((1000 * scale))x24 -dpi 96" \
            "$build/tests/gui/tour/corvane_screenshot_tour" "$dir" "${theme#none}"
    done
done
# The calibration windows against the simulator on a rig, while they
# calibrate and after, with the rig and custom distribution dialogs.
mkdir -p "$out/calibration"
for test in test_gui_calibration test_gui_calibration_windows test_gui_kvt2_calibration_window \
    test_gui_foj_calibration_window; do
    CORVANE_SCREENSHOT_DIR="$out/calibration" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
        xvfb-run -a -s "-screen 0 1400x1000x24 -dpi 96" "$build/tests/gui/calibration/$test" >/dev/null
done
echo "pictures in $out"
