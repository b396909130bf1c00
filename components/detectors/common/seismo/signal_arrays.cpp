// The ".dtu" text of a dump, written in the C locale whatever the user's, as UTF-8 text with CR LF line ends.
#include "components/detectors/common/seismo/signal_arrays.h"

#include "components/detectors/common/date_time_text.h"
#include "platform/files/text_files.h"

#include <algorithm>
#include <cmath>

namespace jov::detectors::seismo {

namespace {

// Checks a signal dump, lays it out as tab-separated text and writes it to a file. The text has a
// heading with title, frequency range, date and time, then a row of names, a row of units and one
// row per sample. WriteSignalDump must check the arrays first, because DumpText reads them without
// testing the pointers. In amplitude mode the three axes are reduced to one column holding the
// length of their vector.
QString DumpText(const SignalDump& d) {
    const QString stamp = FormatDateTime(d.startDate, d.sampleRate > 0 ? 1.0 / d.sampleRate : 1.0);
    const int columns = d.amplitudeMode ? 1 : std::clamp(d.columns, 1, 3);
    QString text = QStringLiteral("Временная реализация сигнала\n") + d.title +
                   QStringLiteral("\nЧастотный диапазон - от 0Гц до ") +
                   QString::asprintf("%fГц\nДата:\t", d.sampleRate / 2) + stamp.left(10) +
                   QStringLiteral("\nВремя:\t") + stamp.mid(11) + QStringLiteral("\nВремя\t") + d.names[0];
    for (int c = 1; c < columns; ++c)
        text += QLatin1Char('\t') + d.names[c];
    text += QStringLiteral("\nc\t") + d.units[0];
    for (int c = 1; c < columns; ++c)
        text += QLatin1Char('\t') + d.units[c];
    text += QLatin1Char('\n');

    // Without a positive sample rate the step is 0, and every row bears the start time t0.
    const double step = d.sampleRate > 0 ? 1.0 / d.sampleRate : 0;
    const float* axes[3] = {d.x, d.y, d.z};
    for (std::uint32_t i = 0; i < d.count; ++i) {
        // Computed from the index and not summed row by row, so rounding errors do not build up
        // over a long dump.
        const double t = d.t0 + step * i;
        if (d.amplitudeMode) {
            // Widened to double before multiplying, since a float square overflows from about
            // 1.8e19.
            const double a = std::sqrt(double(d.x[i]) * d.x[i] + double(d.y[i]) * d.y[i] + double(d.z[i]) * d.z[i]);
            text += QString::asprintf("%.2f\t%g\n", t, a);
            continue;
        }
        text += QString::asprintf("%.2f\t%g", t, double(axes[0][i]));
        for (int c = 1; c < columns; ++c)
            text += QString::asprintf("\t%g", double(axes[c][i]));
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace

bool WriteSignalDump(const QString& path, const SignalDump& dump, QString* error) {
    // Amplitude mode writes one column but reads x, y and z, so it is checked as three.
    const int columns = dump.amplitudeMode ? 3 : dump.columns;
    if (columns < 1 || columns > 3 || (dump.count > 0 && dump.x == nullptr) ||
        (dump.count > 0 && columns >= 2 && dump.y == nullptr) ||
        (dump.count > 0 && columns == 3 && dump.z == nullptr)) {
        if (error != nullptr) *error = QStringLiteral("invalid dump");
        return false;
    }
    // A text file as the parameter file is: UTF-8 with its byte-order mark, lines ended by CR LF.
    return tv::WriteTextFile(path, DumpText(dump), tv::TextEncoding::Utf8WithBom, tv::LineEnds::CrLf, error);
}

}  // namespace jov::detectors::seismo
