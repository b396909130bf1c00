// The texts of the earthquake engine's dumps and their files.
#include "components/detectors/common/quake_dumps.h"

#include "components/detectors/common/date_time_text.h"

#include "platform/files/numbers.h"
#include "platform/files/text_files.h"

#include <cmath>

namespace jov::detectors::quake {
namespace {

// The columns' names or units: the first, then a tab and each further one.
QString Columns(const std::array<QString, 3>& texts, int columns) {
    // The caller keeps the number of columns within 1 to 3, the size of the array.
    QString line = texts[0];
    for (int c = 1; c < columns; ++c)
        line += u'\t' + texts[static_cast<std::size_t>(c)];
    return line;
}

// Directory and file name are joined as they stand, so DirResult has to bring its own closing
// separator.
void Write(const QuakeCalcParams& p, const QString& file, const QString& text) {
    // A dump is for setting up a station: one that cannot be written stops nothing, and its owner is told.
    QString error;
    if (!WriteTextFile(p.DirResult + file, text, tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf, &error) &&
        p.dumpFailed)
        p.dumpFailed(tv::FileNotWrittenText(p.DirResult + file, error));
}

}  // namespace

// Builds a header and then one tab-separated row per sample. In vector mode the three components
// are reduced to a single column with their magnitude, so the header then carries only the first
// name and unit.
QString DtuText(const DtuDump& dump, const QuakeCalcParams& p, int count) {
    const int columns = dump.vector ? 1 : std::clamp(dump.columns, 1, 3);
    // The stamp is cut by position below: the first 10 characters are the date, the one at index
    // 10 is skipped as separator, and the rest is the time. A change in the layout of
    // FormatDateTime would break both header lines.
    const QString stamp = FormatDateTime(dump.date, p.dt);
    QString text = QStringLiteral("Временная реализация сигнала\n") + dump.title +
                   QStringLiteral("\nЧастотный диапазон - от 0Гц до ") +
                   tv::FormatFixed(static_cast<double>(p.sampleRate) / 2) + QStringLiteral("Гц\nДата:\t") +
                   stamp.left(10) + QStringLiteral("\nВремя:\t") + stamp.mid(11) + QStringLiteral("\nВремя\t") +
                   Columns(dump.names, columns) + QStringLiteral("\nc\t") + Columns(dump.units, columns) + u'\n';
    // Reads 0 past the end of a column, so `count` may exceed the data and columns of different
    // length still fill every row.
    const auto value = [&dump](int column, int i) -> double {
        const std::span<const float> data = dump.data[static_cast<std::size_t>(column)];
        return static_cast<std::size_t>(i) < data.size() ? data[static_cast<std::size_t>(i)] : 0.0;
    };
    // Row times start at the dump's own time and grow by the sample step: time 12 and dt 0.01 give
    // 12.00, 12.01, 12.02.
    double tau = dump.time;
    for (int i = 0; i < count; ++i) {
        if (dump.vector) {
            const double a = value(0, i), b = value(1, i), c = value(2, i);
            // The root is taken in double and rounded to float before printing; components 3, 4
            // and 0 give 5.
            text += QString::asprintf("%.2f\t%g\n", tau,
                                      static_cast<double>(static_cast<float>(std::sqrt(a * a + b * b + c * c))));
        } else {
            text += QString::asprintf("%.2f\t%g", tau, value(0, i));
            for (int column = 1; column < columns; ++column)
                text += QString::asprintf("\t%g", value(column, i));
            text += u'\n';
        }
        tau += p.dt;
    }
    return text;
}

void WriteDtuDump(const DtuDump& dump, const QuakeCalcParams& p, int count) {
    // The flag is tested before the text is built, so a run with dumps off does not pay for
    // formatting the samples.
    if (p.NeedDTU) Write(p, dump.fileName, DtuText(dump, p, count));
}

// Drops the second character after the first dash: "AB-12C" becomes "AB-1C". A name with no dash,
// or with fewer than two characters after it, such as "AB-1", is returned unchanged.
QString ParamTitle(const QString& channelName) {
    const qsizetype dash = channelName.indexOf(u'-');
    if (dash < 0 || dash + 2 >= channelName.size()) return channelName;
    QString title = channelName;
    title.remove(dash + 2, 1);
    return title;
}

// Lays out the run as labelled lines. Phase marks are sample indices and are printed both as
// seconds and as the raw index, while the differences between marks are multiplied by dt alone,
// without the start time.
QString ParamText(const QuakeRunScalars& run, const QuakeCalcParams& p, std::int32_t code) {
    const double t0 = p.startSec, dt = p.dt;
    // Turns a sample index into seconds: start 100, dt 0.01 and index 250 give 102.50.
    const auto at = [t0, dt](int index) { return t0 + index * dt; };
    QString text = ParamTitle(run.names[0]) + u'\n';
    text += QString::asprintf("code = %d\n", code);
    text += QString::asprintf("size = %d\n", p.n);
    text += QString::asprintf("t0,        = %.2f\n", t0);
    text += QString::asprintf("tp,    n   = %.2f, %d\n", at(run.tp), run.tp);
    text += QString::asprintf("tpEnd, n   = %.2f, %d\n", at(run.tpEnd), run.tpEnd);
    text += QString::asprintf("tpEnd - tp = %.2f\n", (run.tpEnd - run.tp) * dt);
    text += QStringLiteral("tp = ") + FormatDateTime(p.tpDate, dt) + QStringLiteral("\n\n");
    text += QString::asprintf("tsStart, n = %.2f, %d\n", at(run.tsStart), run.tsStart);
    text += QString::asprintf("ts,      n = %.2f, %d\n", at(run.ts), run.ts);
    text += QString::asprintf("tsMax,   n = %.2f, %d\n", at(run.tsMax), run.tsMax);
    text += QString::asprintf("ts-tp = %.2f\n", (run.ts - run.tp) * dt);
    text += QStringLiteral("ts = ") + FormatDateTime(p.tsDate, dt) + QStringLiteral("\n\n");
    text += QString::asprintf("maxP = %g ", static_cast<double>(run.maxP)) + QStringLiteral("м/с^2\n");
    text += QString::asprintf("maxS = %g ", static_cast<double>(run.maxS)) + QStringLiteral("м/с^2\n");
    // A zero staLength prints 0.00 instead of dividing by it. The cast keeps the fraction, so 150
    // over 100 prints 1.50.
    text += QString::asprintf("PreHistory = %.2f\n",
                              p.staLength != 0 ? static_cast<double>(p.PreHistory) / p.staLength : 0.0);
    text += QStringLiteral("Магнитуда = ") + QString::asprintf("%.1f\n", static_cast<double>(p.magnitude));
    text += QStringLiteral("Дистанция = ") + QString::asprintf("%.0f ", static_cast<double>(p.distance)) +
            QStringLiteral("км\n\n");
    text += QString::asprintf("StdDef = %7.4g,   %7.4g,   %7.4g\n", static_cast<double>(run.standardErrors[0]),
                              static_cast<double>(run.standardErrors[1]), static_cast<double>(run.standardErrors[2]));
    text += QString::asprintf("Prob_FE_mean = %.3f\n", static_cast<double>(p.probFalseMean));
    text += QStringLiteral("Max перемещение P-фазы = ") + tv::FormatFixed(p.maxDispP) + u' ' + QStringLiteral("мм\n");
    text += QStringLiteral("Max перемещение S-фазы = ") + tv::FormatFixed(p.maxDispS) + u' ' + QStringLiteral("мм\n");
    text += QStringLiteral("Отношение S/P = ") +
            QString::asprintf("%.3f\n", static_cast<double>(p.maxDispS) / static_cast<double>(p.maxDispP));
    text += QString::asprintf("Tx_sec=\"%.2f\" Ty_sec=\"%.2f\" Tz_sec=\"%.2f\"\n", static_cast<double>(p.periodX),
                              static_cast<double>(p.periodY), static_cast<double>(p.periodZ));
    // The plain mean of the three axis periods; the cast of the first makes the whole sum double.
    text += QStringLiteral("Tсрд, сек = ") +
            QString::asprintf("%.2f\n", (static_cast<double>(p.periodX) + p.periodY + p.periodZ) / 3);
    text += QString::asprintf("retGetData = %d, %d, %d\n", run.readResults[0], run.readResults[1], run.readResults[2]);
    text += QString::asprintf("tm = %f\n", p.readTime);
    return text;
}

// The file name is fixed, so runs with the same DirResult share one file, unlike the signal dumps,
// which bring their own names. It obeys the same NeedDTU flag as they do.
void WriteParamDump(const QuakeRunScalars& run, const QuakeCalcParams& p, std::int32_t code) {
    if (p.NeedDTU) Write(p, QStringLiteral("10_Param.txt"), ParamText(run, p, code));
}

}  // namespace jov::detectors::quake
