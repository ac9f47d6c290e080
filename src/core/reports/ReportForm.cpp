/*
 * Builds the fixed layouts of the four entry sheets and the three printed pages as groups of
 * fields bound to test columns. Each layout is built once on first use and kept in a
 * function-local static array, looked up by a clamped 1-based number. The printed pages reuse the
 * sheet builders and pass their fields through onPage() so that typed values are only shown; page
 * 2 also takes sheet 3's filterability group by position. fields() flattens the groups in order,
 * and editableColumns() and field() are both searches over that flat list.
 */
#include "reports/ReportForm.h"

namespace corvane {

namespace {

using K = ReportField::Kind;

// Each builder converts its UTF-8 literals to QString and fixes the kind. The list key is 0 for
// every kind except List.
ReportField shown(const char* column, const char* label, const char* unit = "") {
    return {QString::fromUtf8(column), QString::fromUtf8(label), QString::fromUtf8(unit), K::Shown, 0};
}
ReportField edit(const char* column, const char* label, const char* unit = "") {
    return {QString::fromUtf8(column), QString::fromUtf8(label), QString::fromUtf8(unit), K::Edit, 0};
}
ReportField check(const char* column, const char* label) {
    return {QString::fromUtf8(column), QString::fromUtf8(label), {}, K::Check, 0};
}
ReportField list(const char* column, const char* label, int firstKey) {
    return {QString::fromUtf8(column), QString::fromUtf8(label), {}, K::List, firstKey};
}
ReportField notes(const char* column, const char* label) {
    return {QString::fromUtf8(column), QString::fromUtf8(label), {}, K::Notes, 0};
}
// Edit and Notes fields become Shown, while Check and List keep their kind and stay editable on
// the page.
ReportField onPage(ReportField f) {
    // The printed pages show what the sheets let the user type.
    f.kind = f.kind == K::Check || f.kind == K::List ? f.kind : K::Shown;
    return f;
}

// Parallel tables indexed 0 to 7. The label of the last column uses size 70, while its column name
// ends in 68.
const char* const isoSizes[] = {"4", "6", "14", "21", "25", "38", "50", "70"};
const char* const isoColumns[] = {"TotalCount4",  "TotalCount6",  "TotalCount14", "TotalCount21",
                                  "TotalCount25", "TotalCount38", "TotalCount50", "TotalCount68"};
// Each range text pairs a NAS range with the µm(c) range; the index matches nasColumns and
// nasClassColumns.
const char* const nasRanges[] = {"5-15 / 6-14", "15-25 / 14-21", "25-50 / 21-38", "50-100 / 38-70", "100+ / >70"};
const char* const nasColumns[] = {"NASTotalCount5_15", "NASTotalCount15_25", "NASTotalCount25_50",
                                  "NASTotalCount50_100", "NASTotalCount100"};
const char* const nasClassColumns[] = {"NAS_CLASS_5_15", "NAS_CLASS_15_25", "NAS_CLASS_25_50",
                                       "NAS_CLASS_50_100", "NAS_CLASS_100"};

// Both helpers show the ID column under a different label: the sheets use the first, the pages the
// second.
ReportField testId() { return shown("ID", "Test ID"); }
ReportField analysisNumber() { return shown("ID", "Analysis Number"); }

std::vector<ReportField> analysisRequested() {
    return {check("AnalysisRequestedCounting", "Automatic Particle Counting"),
            check("AnalysisRequestedWater", "Water Content"),
            check("AnalysisRequestedFilterability", "Filterability"),
            check("AnalysisRequestedMembrane", "Membrane"),
            check("AnalysisRequestedPhotography", "Photography"),
            check("AnalysisRequestedViscosity", "Viscosity"),
            check("AnalysisRequestedTAN", "TAN")};
}

std::vector<ReportField> contamination() {
    return {edit("ContaminationLightMetal", "Light Metal", "%"),
            edit("ContaminationDarkMetal", "Dark Metal", "%"),
            edit("ContaminationYellowMetal", "Yellow Metal", "%"),
            edit("ContaminationSilica", "Silica", "%"),
            edit("ContaminationRubberPlastic", "Rubbers / Plastics", "%"),
            edit("ContaminationFibre", "Fibres", "%"),
            edit("ContaminationOther", "Other - See Notes", "%")};
}

// The prefix goes before the size in the label. For example, prefix ">" and index 2 give the label
// ">14 µm(c)" on column TotalCount14, with unit "/100ml".
std::vector<ReportField> isoCounts(const char* prefix) {
    std::vector<ReportField> fields;
    for (int i = 0; i < 8; ++i)
        fields.push_back(shown(isoColumns[i], (QByteArray(prefix) + isoSizes[i] + " \u00b5m(c)").constData(), "/100ml"));
    return fields;
}

// Labels are the plain range texts; page 2 prefixes them with "NAS ".
std::vector<ReportField> nasCounts() {
    std::vector<ReportField> fields;
    for (int i = 0; i < 5; ++i)
        fields.push_back(shown(nasColumns[i], nasRanges[i], "/100ml"));
    return fields;
}

// Takes the vector by value and returns the changed copy, so the sheet it came from is left
// untouched.
std::vector<ReportField> onPage(std::vector<ReportField> fields) {
    for (ReportField& f : fields)
        f = onPage(f);
    return fields;
}

// A single titled group, with the test ID first and Shown, then the customer data typed in and the
// sample method chosen from its numbered list.
ReportForm sheet1() {
    return {QStringLiteral("Report Sheet 1"),
            {{QStringLiteral("Customer Supplied Data"),
              {testId(), edit("Customer", "Customer"), edit("Fluid", "Fluid Brand & Type"),
               edit("TankVolume", "Volume of Tank", "litres"),
               edit("Viscosity", "Kinematic Viscosity", "cSt @ 40 \u00b0C"),
               edit("WorkingHours", "Fluid Working Time", "Hours"), edit("Contamination", "Contamination Limit"),
               list("SampleMethodID", "Sample Method", ReportForm::sampleMethodKey),
               edit("SampleDate", "Sample Date")}}}};
}

// Four groups: an untitled test ID, the requested analyses as tick boxes, the results, and an
// untitled notes box. The three classification codes are shown only, while the other results are
// typed.
ReportForm sheet2() {
    return {QStringLiteral("Report Sheet 2"),
            {{{}, {testId()}},
             {QStringLiteral("Required"), analysisRequested()},
             {QStringLiteral("Results"),
              {shown("ISO_Code", "ISO Code"), shown("NAS_Class", "NAS/AS4059E-1"), shown("AS4059", "AS4059E-2"),
               edit("ResultWater", "Water Content", "ppm"), edit("ResultFilterability", "Filterability Factor"),
               edit("ResultViscosity", "Viscosity", "cSt"), edit("ResultViscosityTemp", "Viscosity at", "\u00b0C"),
               edit("ResultTAN", "TAN", "mg KOH/g")}},
             {{}, {notes("CountingNotes", "Notes:")}}}};
}

// The group order matters: page 2 takes groups[3] (Filterability), whose last field is the
// counting-failure list.
ReportForm sheet3() {
    std::vector<ReportField> counts = isoCounts("");
    return {QStringLiteral("Report Sheet 3"),
            {{{}, {testId()}},
             {QStringLiteral("ISO Counts per 100ml"), counts},
             {QStringLiteral("NAS1638 / AS4059E-1 Counts per 100ml (\u00b5m / \u00b5m(c))"), nasCounts()},
             {QStringLiteral("Filterability"),
              {edit("FilterabilityVolume", "Filtered Volume", "ml"),
               edit("FilterabilityTime", "Time Of Filtration", "mins"),
               edit("FilterabilityArea", "Membrane Area", "cm\u00b2"),
               edit("ResultFilterability", "Filterability Factor"),
               edit("FilterabilityIndex", "Filterability Index"),
               list("CountingFailureID", "Counting Invalid Because Of:", ReportForm::countingFailureKey)}}}};
}

// Membrane details are typed in, followed by the seven contamination shares in percent.
ReportForm sheet4() {
    return {QStringLiteral("Report Sheet 4"),
            {{QStringLiteral("Membrane Test Results"),
              {testId(), edit("MembraneSize", "Membrane Diameter", "mm"),
               edit("MembraneVolume", "Membrane Test Volume", "ml"),
               edit("MembranePoreSize", "Pore Size", "\u00b5m")}},
             {QStringLiteral("Type of Contamination"), contamination()}}};
}

// The customer and system data are shown only. The sample method keeps its List kind and the
// requested analyses stay tick boxes, so both remain editable here.
ReportForm page1() {
    return {QStringLiteral("Laboratory Test Report"),
            {{{},
              {shown("Customer", "Customer:"), shown("DateTime", "Test Date"), analysisNumber()}},
             {QStringLiteral("System Characteristics"),
              {shown("TestRef", "Machine"), shown("Fluid", "Fluid Brand & Type"),
               shown("TankVolume", "Tank's Volume", "litres"),
               shown("Viscosity", "Kinematic Viscosity", "cSt @ 40 \u00b0C"),
               shown("WorkingHours", "Fluid Working Time", "Hours"),
               shown("Contamination", "Contamination Limit of Most Sensitive Component:")}},
             {QStringLiteral("Sample Details"),
              {shown("SampleDate", "Sample Date"),
               list("SampleMethodID", "Sample Method:", ReportForm::sampleMethodKey)}},
             {QStringLiteral("Analysis Requested"), analysisRequested()},
             {QStringLiteral("Analysis Results"),
              {shown("ISO_Code", "ISO Code"), shown("NAS_Class", "NAS / AS4059E-1"), shown("AS4059", "AS4059E-2"),
               shown("ResultWater", "Water Content", "ppm"), shown("ResultFilterability", "Filterability Factor"),
               shown("ResultViscosity", "Viscosity", "cSt"), shown("ResultViscosityTemp", "Viscosity at", "\u00b0C"),
               shown("ResultTAN", "TAN", "mg KOH/g")}}}};
}

// The particle group holds the eight ISO counts labelled with ">" followed by the five NAS counts
// labelled "NAS " and the range.
ReportForm page2() {
    std::vector<ReportField> particles = isoCounts(">");
    for (ReportField f : nasCounts()) {
        f.label = QStringLiteral("NAS ") + f.label;
        particles.push_back(f);
    }
    // The class group has the five NAS class columns, each labelled "Class " and its range, then
    // the ISO code and the NAS class.
    std::vector<ReportField> classes;
    for (int i = 0; i < 5; ++i)
        classes.push_back(shown(nasClassColumns[i], (QByteArray("Class ") + nasRanges[i]).constData()));
    classes.push_back(shown("ISO_Code", "ISO Code"));
    classes.push_back(shown("NAS_Class", "NAS/AS4059E-1 Class"));
    // This runs while page(2) builds its static array, and calls sheet(3), which builds and keeps
    // its own array. page 2 therefore depends on sheet 3's group index 3 and on the failure list
    // being that group's last field.
    const ReportForm& third = ReportForm::sheet(3);
    // onPage turns the five typed filterability fields into Shown and leaves the list as a List.
    std::vector<ReportField> filterability = onPage(third.groups[3].fields);
    filterability.pop_back(); // the failure reason has its own group
    // Membrane, Photography and Signature are empty frames (the third aggregate member), and page
    // 3's first group sets the fourth member to hold the chart.
    return {QStringLiteral("Printed Report Page 2"),
            {{QStringLiteral("Membrane"), {}, true},
             {QStringLiteral("Photography"), {}, true},
             {{},
              {shown("MembraneSize", "Membrane Diameter", "mm"), shown("MembraneVolume", "Membrane Test Volume", "ml"),
               shown("MembranePoreSize", "Pore Size", "\u00b5m")}},
             {QStringLiteral("Type of Contamination"), onPage(contamination())},
             {QStringLiteral("Filterability"), filterability},
             {QStringLiteral("Particle Counts (ISO4406 \u00b5m(c), NAS1638 / AS4059E-1 \u00b5m / \u00b5m(c))"), particles},
             {QStringLiteral("Classes"), classes},
             {QStringLiteral("AS4059E-2 Classes"), {shown("AS4059", "AS4059E-2")}},
             {QStringLiteral("Counting invalid because of:"),
              {list("CountingFailureID", "Reason", ReportForm::countingFailureKey)}},
             {QStringLiteral("Notes"), {shown("CountingNotes", "")}},
             {{}, {analysisNumber()}}}};
}

// The reference field is built directly because no helper makes the Reference kind. The
// explanation beside it is a shown column.
ReportForm page3() {
    return {QStringLiteral("Printed Report Page 3"),
            {{QStringLiteral("Size Distribution"), {}, false, true},
             {QStringLiteral("Reference System"),
              {{QStringLiteral("ReferenceID"), QStringLiteral("Reference System"), {}, K::Reference, 0},
               shown("ReferenceExplanation", "Description:")}},
             {QStringLiteral("Signature"), {}, true},
             {{}, {analysisNumber()}}}};
}

} // namespace

// A number below 1 gives sheet 1, and a number above sheetCount gives the last sheet. The array is
// built once, on the first call.
const ReportForm& ReportForm::sheet(int number) {
    static const ReportForm sheets[] = {sheet1(), sheet2(), sheet3(), sheet4()};
    return sheets[std::clamp(number, 1, sheetCount) - 1];
}

// Clamped the same way as sheet(), to 1..pageCount.
const ReportForm& ReportForm::page(int number) {
    static const ReportForm pages[] = {page1(), page2(), page3()};
    return pages[std::clamp(number, 1, pageCount) - 1];
}

// Copies every field of every group in group order; groups with no fields, such as the empty
// frames and the chart, add nothing.
std::vector<ReportField> ReportForm::fields() const {
    std::vector<ReportField> all;
    for (const ReportGroup& g : groups)
        all.insert(all.end(), g.fields.begin(), g.fields.end());
    return all;
}

// Columns come in field order, and a column is listed once per editable field that uses it.
QStringList ReportForm::editableColumns() const {
    QStringList columns;
    for (const ReportField& f : fields()) {
        if (f.editable())
            columns << f.column;
    }
    return columns;
}

// Returns a copy of the first field in group order whose column matches, or nullopt when no field
// uses that column.
std::optional<ReportField> ReportForm::field(const QString& column) const {
    for (const ReportField& f : fields()) {
        if (f.column == column)
            return f;
    }
    return std::nullopt;
}

} // namespace corvane
