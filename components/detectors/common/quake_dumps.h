// The earthquake engine's diagnostic dumps: its intermediate signals as ".dtu" text tables and a summary of each run
// as "10_Param.txt", UTF-8 with a byte-order mark and CR LF line ends, into the folder DirResult. Nothing reads them
// back; a file that cannot be written is skipped and told to the parameter block's dumpFailed.
#pragma once

#include "components/detectors/common/quake_engine.h"

#include <array>
#include <span>

namespace jov::detectors::quake {

// One signal table: one to three columns (or, with `vector`, one column of the three arrays' magnitude).
struct DtuDump {
    QString fileName;
    QString title;
    int columns = 3;
    bool vector = false;
    std::array<std::span<const float>, 3> data{};
    std::array<QString, 3> names, units;
    double date = 0;  // OLE date of the first sample
    double time = 0;  // seconds of the first sample
};

// The text of a dump of `count` samples, and the writer, which does nothing without NeedDTU.
QString DtuText(const DtuDump& dump, const QuakeCalcParams& p, int count);
void WriteDtuDump(const DtuDump& dump, const QuakeCalcParams& p, int count);

// The summary of a run that ended with `code`, and its writer (nothing without NeedDTU).
QString ParamText(const QuakeRunScalars& run, const QuakeCalcParams& p, std::int32_t code);
void WriteParamDump(const QuakeRunScalars& run, const QuakeCalcParams& p, std::int32_t code);

// The summary's title: the X channel's name without the second character after its first "-".
QString ParamTitle(const QString& channelName);

}  // namespace jov::detectors::quake
