/*
 * Names each built-in text by a scoped enum whose values are fixed string-table numbers, and
 * declares builtinText, the single lookup from id to English text. A text with placeholders is
 * then passed to printfFormat by its caller.
 */
#pragma once
// The program's own texts, addressed by their string-table numbers. Every
// user-visible message of the program lives in Str.cpp, quoted exactly.

#include <QString>

namespace corvane {

// The underlying int lets a table number be cast to Str. A number that builtinText has no case for
// gives an empty text rather than an error.
enum class Str : int {
    UnableToOpenTestsDatabase = 139,
    BeginningUpload = 144,
    UnableToAddField = 146,
    RecordSkipped = 147,
    SkippingRecord = 148,
    DataDeletedAfterTransfer = 149,
    DataRetainedAfterTransfer = 150,
    LowerLimit = 153,
    UpperLimit = 154,
    IsoCodesOver24Invalid = 156,
    ClassesOver12Invalid = 157,
    TestRecordDetails = 158,
    RecordDetails = 159,
    OpeningComPort = 160,
    SerialPortUnavailable = 161,
    CouldNotReadPortState = 162,
    CouldNotReadCommTimeouts = 163,
    WaitingForResponse = 164,
    TransferAborted = 165,
    ProtocolVersion = 167,
    ReceivingData = 168,
    CouldNotCreateDataFile = 170,
    DataWrittenToDisk = 171,
    LocateTestDatabase = 172,
    DataLogRetained = 173,
    DataStatusUnknown = 174,
    ErrorWritingDataFile = 175,
    TransferCompleteAdding = 176,
    RemoteDataLogErased = 177,
    ErrorErasingDataLog = 178,
    ConfirmDeletion = 180,
    CharactersReceived = 181,
    NoDataReceived = 182,
    UnknownProtocol = 183,
    ConfirmUpgrade = 184,
    UpgradingDatabase = 185,
    UpgradingTable = 186,
    UpgradeFailed = 187,
    ProblemUpgradingDatabase = 188,
    DataFileFilter = 191,
    InvalidTimestamp = 193,
    RhAndTemperature = 194,
    TestRecordsDownloaded = 195,
    ConfirmCompaction = 196,
    CompactionComplete = 197,
    UnableToCompact = 198,
    UnableToReopen = 199,
    StatusReady = 200,
    StatusEmptying = 201,
    StatusSampling = 202,
    StatusStalled = 203,
    StatusCalibrating = 204,
    StatusFlushing = 205,
    StatusWaiting = 206,
    StatusCompleted = 207,
    StatusLowPressure = 208,
    Unknown = 209,
    TestTypeNormal = 210,
    TestTypeDynamic = 211,
    TestTypeTriple = 212,
    TestTypeContinuous = 213,
    TestTypeShort = 214,
    FormatIso = 215,
    FormatNas1638 = 216,
    FormatAs4059E2 = 217,
    FormatAs4059E1 = 218,
    ConfirmProceed = 219,
    StatusNotReady = 221,
    StatusTesting = 222,
    StatusOpticalFault = 223,
    StatusLowFlow = 224,
    StatusHighFlow = 225,
    StatusHoming = 228,
    StatusWaterSensor = 230,
    // The values are neither ascending nor contiguous; 227 follows 230 here, and there are gaps.
    // Code must not loop over ids as a range or compute one from another.
    DatabaseFileFilter = 227,
    TemperatureOnly = 231,
    StatusPumpStall = 232,
    // The values from here on lie far above the rest. The 3001 group holds names, and 3101 to 3103
    // hold the serial-port messages that take %s.
    CompanyKey = 3001,
    SettingsPath = 3002,
    OlderInstrumentName = 3004,
    SerialPortNoAccess = 3101,
    SerialPortBusy = 3102,
    SerialPortAbsent = 3103,
    // This number stands far apart from all the others; only the exact value matters when a table
    // number is looked up.
    ApplicationTitle = 57344,
};

// The built-in English text of `id`; an empty text for an unknown id.
QString builtinText(Str id);






} // namespace corvane
