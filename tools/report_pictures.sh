#!/bin/sh
# Prints the three-page laboratory report of a sample test to a PDF and
# turns each page into a PNG (poppler's pdftoppm), to look at by eye.
#
#   tools/report_pictures.sh [OUTDIR]     (default: build/report-pictures)
#
# Builds the `corvane` command in the release preset and makes a private
# settings home with a sample database whose first test carries the
# laboratory's data of every report sheet and a reference system.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/report-pictures}
build=$root/build/release

cmake --preset release >/dev/null
cmake --build --preset release -j2 --target corvane

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CONFIG_DIRS="$home/etc"
db="$home/db5.sqlite"
"$build/src/cli/corvane" db init --sample 20 "$db"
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
"$build/src/cli/corvane" --database "$db" report --id 1 -o "$out/report.pdf"
pdftoppm -r 100 -png "$out/report.pdf" "$out/report-page"
echo "report and pictures in $out"
