#!/bin/sh
# Prints what a laboratory hands out as the desktop program prints it on
# paper: the test list, the trend graph and the three-page laboratory
# report, each to a PDF, and turns every page into a PNG at 100 dots per
# inch (poppler's pdftoppm), to look at by eye. Checks with pdftotext that
# the report has its three pages.
#
#   tools/report_pictures.sh [OUTDIR]     (default: build/report-pictures)
#
# Builds what it needs in the release preset and makes a private settings
# home with a sample database whose test 1 carries the laboratory's data of
# every report sheet and a reference system.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/report-pictures}
build=$root/build/release

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target corvane corvane_print_pictures

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CONFIG_DIRS="$home/etc"
mkdir -p "$XDG_CONFIG_HOME/Haldrin" "$XDG_DATA_HOME/corvane-view"
db="$XDG_DATA_HOME/corvane-view/db5.sqlite"
"$build/src/cli/corvane" db init --sample 20 "$db"
printf '[General]\nDatabase=%s\n' "$db" > "$XDG_CONFIG_HOME/Haldrin/Corvane-View-machine.ini"
sqlite3 "$db" "UPDATE Log SET Customer = 'Hydraulik Werke Nord GmbH', Fluid = 'Mineral oil HLP 46',
    TankVolume = 850, Viscosity = 46, WorkingHours = 12000, Contamination = 'ISO 17/15/12',
    SampleMethodID = 3, SampleDate = '2026-12-01 00:00:00', AnalysisRequestedCounting = 1,
    AnalysisRequestedWater = 1, AnalysisRequestedMembrane = 1, ResultWater = 120.5, ResultViscosity = 45.2,
    ResultViscosityTemp = 40, ResultTAN = 0.42, FilterabilityVolume = 100, FilterabilityTime = 4.5,
    FilterabilityArea = 9.6, ResultFilterability = 0.91, FilterabilityIndex = 1.1, MembraneSize = 47,
    MembraneVolume = 100, MembranePoreSize = 0.8, ContaminationLightMetal = 20, ContaminationDarkMetal = 10,
    ContaminationSilica = 35, ContaminationFibre = 5, ContaminationOther = 30, CountingFailureID = NULL,
    ReferenceID = 4, CountingNotes = 'Sample taken at the return line after the filter. Slight haze, no free water. Fibres from the sampling bottle cap.'
    WHERE ID = 1"

mkdir -p "$out"
rm -f "$out"/*.pdf "$out"/*.png
QT_QPA_PLATFORM=offscreen "$build/tests/gui/tour/corvane_print_pictures" "$out" 1
for name in list trend report; do
    pdftoppm -r 100 -png "$out/$name.pdf" "$out/$name-page"
done

# Every page of the report carries its heading and page number.
pages=$(pdftotext -layout "$out/report.pdf" - | tr -cd '\f' | wc -c)
for page in 1 2 3; do
    pdftotext -f $page -l $page -layout "$out/report.pdf" - | grep -q "Page $page of 3" ||
        { echo "page $page of the report lacks its heading" >&2; exit 1; }
done
[ "$pages" -eq 3 ] || { echo "the report has $pages pages instead of 3" >&2; exit 1; }
echo "prints and pictures in $out"
