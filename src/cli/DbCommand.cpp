#include "Commands.h"

namespace corvane::cli {

int runDb(CommandContext& ctx, const QStringList&) {
    return ctx.fail(QStringLiteral("db: not available yet"));
}

} // namespace corvane::cli
