#include "views/ImportFeedback.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane {

void ImportFeedback::add(const ImportResult& result) {
    total_.added += result.added;
    total_.duplicates += result.duplicates;
    total_.malformed += result.malformed;
    total_.rejected += result.rejected;
    total_.invalidTimestamps += result.invalidTimestamps;
}

QString ImportFeedback::statusText() const {
    return printfFormat(builtinText(Str::ImportCounts), {total_.added, total_.duplicates, rejected()});
}

QString ImportFeedback::rejectedText() const {
    if (rejected() == 0)
        return {};
    return printfFormat(builtinText(Str::ImportRejectedLines), {rejected()});
}

} // namespace corvane
