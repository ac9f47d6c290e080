#!/usr/bin/env python3
"""Generates the test database templates (data/schema.sql for SQLite,
data/schema-postgresql.sql for a PostgreSQL server) and the column table of
the core (src/core/testdb/LogColumns.inc) from one list, so that the files
the program ships, the two engines and the columns the program binds can
never disagree.

Run from the source tree after changing COLUMNS or QRYLOG_ORDER:
    python3 tools/gen_schema.py
"""
from pathlib import Path

LAYOUT_VERSION = 5

L, T, D, R, B = "Long", "Text", "Date", "Double", "Boolean"
S8 = ["4", "6", "14", "21", "25", "38", "50", "68"]
NAS = ["100", "15_25", "25_50", "5_15", "50_100"]
E1 = ["14_21", "21_38", "38_70", "6_14", "70"]

# Table Log in its storage order.
COLUMNS = (
    [("ID", L), ("Machine", T), ("TestNumber", L), ("Type", L), ("DateTime", D),
     ("TestRef", T), ("ISO_Code", T), ("ISO4", L), ("ISO6", L), ("ISO14", L), ("Volume", L)]
    + [(f"TotalCount{s}", L) for s in S8]
    + [(f"Stage{n}Count{s}", L) for n in (1, 2, 3) for s in S8]
    + [("Customer", T), ("Fluid", T), ("TankVolume", R), ("WorkingHours", R), ("Viscosity", R),
       ("Contamination", T), ("SampleMethodID", L), ("SampleDate", D)]
    + [(f"AnalysisRequested{a}", B) for a in
       ("Counting", "Water", "Filterability", "Membrane", "Photography", "Viscosity", "TAN")]
    + [(f"Result{a}", R) for a in ("Water", "Filterability", "Viscosity", "ViscosityTemp", "TAN")]
    + [(f"Contamination{a}", R) for a in
       ("LightMetal", "DarkMetal", "YellowMetal", "Silica", "RubberPlastic", "Fibre", "Other")]
    + [("FilterabilityVolume", R), ("FilterabilityTime", R), ("CountingNotes", T),
       ("CountingFailureID", L), ("ReferenceID", L)]
    + [(f"NASStage1Count{r}", L) for r in NAS]
    + [(f"NASTotalCount{r}", L) for r in NAS]
    + [(f"NASStage2Count{r}", L) for r in NAS]
    + [(f"NASStage3Count{r}", L) for r in NAS]
    + [("MembraneSize", R), ("MembraneVolume", R)]
    + [(f"NAS_CLASS_{r}", L) for r in NAS]
    + [("FilterabilityIndex", R), ("MembranePoreSize", R), ("FilterabilityArea", R),
       ("NAS_Class", L)]
    + [(f"AS4059_{c}", L) for c in "ABCDEF"]
    + [("AS4059", T), ("Temperature", R), ("RH", R), ("AS4059E1_CLASS", L)]
    + [(f"AS4059E1_CLASS_{r}", L) for r in E1]
    + [(f"AS4059E1_CLASS{n}", L) for n in (1, 2, 3)]
    + [(f"AS4059E1_Stage{n}Count{r}", L) for n in (1, 2, 3) for r in E1]
    + [(f"AS4059E1_TotalCount{r}", L) for r in E1]
)

# Field positions: the column order of the view qryLog. Positions 0-10 are the
# list's defaults (0 key; 6, 7, 8 the ISO, NAS and AS4059 Table 2 results; the
# rest shown under every format); the field chooser offers 0-22, 99-124 and 143.
HEAD = ["ID", "Machine", "TestNumber", "Type", "DateTime", "TestRef", "ISO_Code", "NAS_Class",
        "AS4059", "Temperature", "RH",
        "ISO4", "ISO6", "ISO14", "Volume"] + [f"TotalCount{s}" for s in S8]
CHOOSER_99 = ["Customer", "Fluid", "TankVolume", "WorkingHours", "Viscosity", "Contamination",
              "SampleMethodID", "SampleDate", "CountingNotes", "CountingFailureID", "ReferenceID",
              "NAS_CLASS_5_15", "NAS_CLASS_15_25", "NAS_CLASS_25_50", "NAS_CLASS_50_100",
              "NAS_CLASS_100"] + [f"AS4059_{c}" for c in "ABCDEF"] + [
              "AS4059E1_CLASS", "ResultWater", "ResultViscosity", "ResultTAN"]
LAST = ["FilterabilityIndex"]


def qrylog_order():
    names = [n for n, _ in COLUMNS]
    rest = [n for n in names if n not in HEAD + CHOOSER_99 + LAST]
    order = HEAD + rest[: 99 - len(HEAD)] + CHOOSER_99 + rest[99 - len(HEAD):] + LAST
    assert len(HEAD) == 23 and len(CHOOSER_99) == 26, (len(HEAD), len(CHOOSER_99))
    assert sorted(order) == sorted(names) and len(order) == 144
    assert order.index("Customer") == 99 and order.index("FilterabilityIndex") == 143
    return order


DATE_GLOB = "[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"
DATE_REGEX = "^[0-9]{4}-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$"


class SQLite:
    """The embedded engine: one file, the default."""
    name = "SQLite"
    key = "INTEGER PRIMARY KEY AUTOINCREMENT"
    integer, real = "INTEGER", "REAL"
    text = "TEXT"  # compared byte by byte (BINARY)
    table_end = ") STRICT;"
    # The import keeps the duplicate rule itself, under the engine's write
    # lock; a plain index keeps databases that hold equal times (from an
    # upgrade, or an edited time) usable.
    date_index = 'CREATE INDEX "LogByDateTime" ON "Log" ("DateTime");'
    head = ["PRAGMA foreign_keys = OFF;", "BEGIN;"]
    tail = ["COMMIT;"]

    @staticmethod
    def length(q):
        return f"length({q})"

    @staticmethod
    def is_date(q):
        return f"{q} GLOB '{DATE_GLOB}'"


class PostgreSQL:
    """A shared database on a server. Integers are 64-bit with the same range
    checks, so that a value out of range gets the same message as on SQLite;
    texts compare byte by byte ("C"), so that every sort is SQLite's; dates
    stay texts of the same form, so that the exchange text and every view
    are the same on both engines. The program runs the script in one
    transaction, statement by statement."""
    name = "PostgreSQL"
    key = "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
    integer, real = "bigint", "double precision"
    text = 'text COLLATE "C"'
    table_end = ");"
    # Several desks import at once: the database itself keeps one test per
    # time, and an import treats the conflict as a duplicate.
    # Empty times first, as SQLite orders them, so that the list's default
    # order (newest first, empty last) reads the index backwards. The key
    # rides in the index, as SQLite's rowid does in its own: the list reads
    # the keys of every test in that order from the index alone, without a
    # visit to each row (a third of the time over 1,000,000 tests).
    date_index = 'CREATE UNIQUE INDEX "LogByDateTime" ON "Log" ("DateTime" NULLS FIRST) INCLUDE ("ID");'
    head = []
    tail = []

    @staticmethod
    def length(q):
        return f"char_length({q})"

    @staticmethod
    def is_date(q):
        return f"{q} ~ '{DATE_REGEX}'"


# A column filter compares a Double as the list shows it, printf('%g', x)
# in SQLite. The server gets the same function for that one format, with
# C's rules: six significant digits, no trailing zeros, an exponent of at
# least two digits below 1e-4 and from 1e6 on.
PG_PRINTF = """CREATE FUNCTION "printf"("format" text, "value" double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
    magnitude numeric;
    exponent integer;
    mantissa numeric;
    digits text;
BEGIN
    IF "format" <> '%g' THEN
        RAISE EXCEPTION 'printf: only %%g is supported';
    END IF;
    IF "value" = 0 THEN
        RETURN CASE WHEN "value"::text LIKE '-%' THEN '-0' ELSE '0' END;
    END IF;
    IF "value" = 'NaN'::double precision THEN
        RETURN 'nan';
    END IF;
    IF "value" IN ('Infinity'::double precision, '-Infinity'::double precision) THEN
        RETURN CASE WHEN "value" < 0 THEN '-inf' ELSE 'inf' END;
    END IF;
    magnitude := abs("value")::numeric;
    exponent := floor(log(10, magnitude));
    -- Log may miss by one at a power of ten: the mantissa puts it right.
    FOR attempt IN 1..2 LOOP
        mantissa := round(CASE WHEN exponent >= 0 THEN magnitude / power(10::numeric, exponent)
                               ELSE magnitude * power(10::numeric, -exponent) END, 5);
        EXIT WHEN mantissa >= 1 AND mantissa < 10;
        exponent := exponent + CASE WHEN mantissa >= 10 THEN 1 ELSE -1 END;
    END LOOP;
    IF exponent < -4 OR exponent >= 6 THEN
        digits := rtrim(rtrim(mantissa::text, '0'), '.') || 'e' ||
                  CASE WHEN exponent < 0 THEN '-' ELSE '+' END ||
                  CASE WHEN abs(exponent) < 10 THEN '0' ELSE '' END || abs(exponent)::text;
    ELSE
        digits := round(magnitude, 5 - exponent)::text;
        IF position('.' IN digits) > 0 THEN
            digits := rtrim(rtrim(digits, '0'), '.');
        END IF;
    END IF;
    RETURN CASE WHEN "value" < 0 THEN '-' || digits ELSE digits END;
END
$$;"""


def column_ddl(name, kind, engine):
    q = f'"{name}"'
    if name == "ID":
        return f'    {q} {engine.key}'
    if kind == T:
        check = f"{engine.length(q)} <= 255"
        what = "is longer than 255 characters"
    elif kind == L:
        check = f"{q} BETWEEN -2147483648 AND 2147483647"
        what = "is out of the 32-bit integer range"
    elif kind == D:
        check = engine.is_date(q)
        what = "is not a date of the form YYYY-MM-DD HH:MM:SS"
    elif kind == B:
        check = f"{q} IN (0, 1)"
        what = "is not a yes/no value"
    else:
        return f"    {q} {engine.real}"
    # The constraint's name is the message the person reads; PostgreSQL
    # keeps names of at most 63 bytes.
    constraint = f"{name} {what}"
    assert len(constraint.encode()) <= 63, constraint
    sql_type = engine.text if kind in (T, D) else engine.integer
    return f'    {q} {sql_type} CONSTRAINT "{constraint}" CHECK ({check})'


def schema_sql(engine):
    order = qrylog_order()
    i, t = engine.integer, engine.text
    description, explanation = engine.length('"Description_en"'), engine.length('"Explanation_en"')
    out = [
        f"-- Test database template for {engine.name}, generated by tools/gen_schema.py: edit that script.",
        "-- Dates are local times stored as text 'YYYY-MM-DD HH:MM:SS'; Boolean columns hold 0/1.",
        *engine.head,
        'CREATE TABLE "Log" (',
        ",\n".join(column_ddl(n, k, engine) for n, k in COLUMNS),
        engine.table_end,
        engine.date_index,
        "",
        'CREATE TABLE "Reference" (',
        f'    "ID" {engine.key},',
        f'    "Description_en" {t} CHECK ({description} <= 255),',
        f'    "Explanation_en" {t} CHECK ({explanation} <= 255),',
        ",\n".join(f'    "Count{s}" {i}' for s in S8) + ",",
        ",\n".join(f'    "Count{s}_Upper" {i}' for s in S8),
        engine.table_end,
        "",
        f'CREATE TABLE "FieldTranslations" ("ID" {i} PRIMARY KEY, "FieldName" {t} NOT NULL,'
        f' "Title_en" {t}, "ShortTitle_en" {t}' + engine.table_end,
        f'CREATE TABLE "CountingFailureReasons" ("ID" {i} PRIMARY KEY, "Reason_en" {t}' + engine.table_end,
        f'CREATE TABLE "SampleMethods" ("ID" {i} PRIMARY KEY, "Method_en" {t}' + engine.table_end,
        f'CREATE TABLE "Version" ("ID" {i} PRIMARY KEY, "Layout" {i} NOT NULL,'
        f' "Description" {t}' + engine.table_end,
        f"INSERT INTO \"Version\" VALUES (1, {LAYOUT_VERSION}, 'Corvane-View test database');",
        "",
        "-- Field positions of the program are the column positions of this view.",
        'CREATE VIEW "qryLog" AS SELECT',
        ",\n".join(f'    "{n}"' for n in order),
        'FROM "Log";',
        "",
    ]
    if engine is PostgreSQL:
        out += [PG_PRINTF, ""]
    # Reference systems: typical ISO 4406 target cleanliness levels. Limits
    # are per 100 ml (upper limit of the code), lower limit the next code down.
    iso = [(15, 13, 10), (16, 14, 11), (17, 15, 12), (18, 16, 13), (19, 17, 14), (20, 18, 15),
           (21, 19, 16), (22, 20, 17)]
    upper = [1, 2, 4, 8, 16, 32, 64, 130, 250, 500, 1000, 2000, 4000, 8000, 16000, 32000, 64000,
             130000, 250000, 500000, 1000000, 2000000, 4000000, 8000000, 16000000]
    # System 1 is "no reference": a test that refers to it is drawn without limits.
    out.append("INSERT INTO \"Reference\" VALUES (1, 'None', 'No reference system', "
               + ", ".join(["NULL"] * 16) + ");")
    for i, (a, b, c) in enumerate(iso, start=2):
        up = [upper[a], upper[b], upper[c]]
        low = [upper[a - 1], upper[b - 1], upper[c - 1]]
        vals = low + ["NULL"] * 5 + up + ["NULL"] * 5
        out.append(
            f"INSERT INTO \"Reference\" VALUES ({i}, 'ISO 4406 {a}/{b}/{c}', "
            f"'Target cleanliness ISO 4406 {a}/{b}/{c}', " + ", ".join(map(str, vals)) + ");")
    out.append("")
    for i, m in enumerate(["Bottle sample", "Online (direct connection)", "Sampling valve",
                           "Tank dip sample", "Vacuum pump sample"], start=1):
        out.append(f"INSERT INTO \"SampleMethods\" VALUES ({i}, '{m}');")
    for i, r in enumerate(["Air bubbles", "Water in the sample", "Too many particles (coincidence)",
                           "Sample too dark / opaque", "Insufficient sample volume",
                           "Flow out of range"], start=1):
        out.append(f"INSERT INTO \"CountingFailureReasons\" VALUES ({i}, '{r}');")
    for i, n in enumerate(order, start=1):
        out.append(f"INSERT INTO \"FieldTranslations\" VALUES ({i}, '{n}', NULL, NULL);")
    if engine is PostgreSQL:
        # Rows with their own keys leave the identity behind: new rows follow them.
        out.append('SELECT setval(pg_get_serial_sequence(\'"Reference"\', \'ID\'), '
                   '(SELECT max("ID") FROM "Reference"));')
    out += [*engine.tail, ""]
    return "\n".join(out)


def columns_inc():
    kinds = dict(COLUMNS)
    lines = ["// Generated by tools/gen_schema.py: edit that script.",
             "// The columns of qryLog in field-position order: LOG_COLUMN(name, type)."]
    lines += [f"LOG_COLUMN({n}, {kinds[n]})" for n in qrylog_order()]
    lines.append(f"#define LOG_LAYOUT_VERSION {LAYOUT_VERSION}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    root = Path(__file__).resolve().parent.parent
    (root / "data" / "schema.sql").write_text(schema_sql(SQLite))
    (root / "data" / "schema-postgresql.sql").write_text(schema_sql(PostgreSQL))
    (root / "src" / "core" / "testdb" / "LogColumns.inc").write_text(columns_inc())
    print("wrote data/schema.sql, data/schema-postgresql.sql and src/core/testdb/LogColumns.inc")
