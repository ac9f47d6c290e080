#pragma once
// Entry points of the subcommands of `corvane`. Each takes the arguments that
// follow its name and returns the process exit code (see CommandContext.h).

#include "CommandContext.h"

namespace corvane::cli {

int runDb(CommandContext& ctx, const QStringList& args);
int runClassify(CommandContext& ctx, const QStringList& args);
int runImport(CommandContext& ctx, const QStringList& args);
int runExport(CommandContext& ctx, const QStringList& args);
int runIdentify(CommandContext& ctx, const QStringList& args);
int runSimulate(CommandContext& ctx, const QStringList& args);
int runDownload(CommandContext& ctx, const QStringList& args);
int runUpload(CommandContext& ctx, const QStringList& args);
int runTest(CommandContext& ctx, const QStringList& args);
int runSettings(CommandContext& ctx, const QStringList& args);
// `settings set-calibration-code`, reached through runSettings.
int runSetCalibrationCode(CommandContext& ctx, const QStringList& args);
int runCalibrate(CommandContext& ctx, const QStringList& args);
// Built with the desktop program's charts only (CORVANE_GRAPH_COMMAND).
int runGraph(CommandContext& ctx, const QStringList& args);
int runReport(CommandContext& ctx, const QStringList& args);

} // namespace corvane::cli
