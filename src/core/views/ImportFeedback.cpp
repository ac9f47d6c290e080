/*
 * Builds the rejected-lines message from the built-in text, filled with the count; it is empty
 * when no line was rejected.
 */
#include "views/ImportFeedback.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane {

QString ImportFeedback::rejectedText(const ImportResult& result) {
    if (result.rejectedLines() == 0)
        return {};
    return printfFormat(builtinText(Str::ImportRejectedLines), {result.rejectedLines()});
}

} // namespace corvane
