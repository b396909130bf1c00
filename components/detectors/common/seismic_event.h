// The calculation of the seismic event detector: the copied window of an event denoised with a wavelet packet, its
// onset, and the window written before and after the denoising as result files. Plain code, run on the detector's
// calculation worker.
#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <stop_token>
#include <vector>

namespace jov::detectors {

// The event calculation record: the live settings of the detector, and the copy that the worker works on.
struct SeismicEventRecord {
    QString unit;  // of channel X
    int channels = 3;
    double frequency = 2500;                 // fs
    double period = 0.0004;                  // dt
    std::vector<std::vector<float>> arrays;  // the copy only: one window of `length` samples per channel
    int length = 0;                          // L, the trigger's capacity at the copy
    int staLength = 0;                       // N1
    bool dump = false;
    QString folder;              // the copy only; empty unless dumps are on
    int triggerPosition = 0;     // of the event start in the trigger's windows (0 = no event)
    double windowStart = 0;      // server time of sample 0
    double windowStartDate = 0;  // its OLE date
    double onsetTime = 0;
    double onsetDate = 0;
    int wavelet = 2;
    int level = 4;
    // Result files that could not be written, for the owner's event log.
    QStringList unwritten;
};

// The code when no channel keeps a sample from the noise reference's end on.
inline constexpr int kSeismicNoOnset = -6;

// The whole calculation: 0 with the onset set, or a code of DenoiseResult or kSeismicNoOnset with the onset 0. A stop
// ends it between its steps, with a failure.
int CalcEvent(SeismicEventRecord& record, std::stop_token stop = {});

// The channels denoised in place with the record's wavelet and level, the samples before p - N1 as the noise.
int DenoiseEvent(SeismicEventRecord& record, std::stop_token stop = {});

// The result file of the window: seven lines of header, then one line per sample with its server time. False, with
// the reason, when it could not be written; a stop leaves the file unwritten.
[[nodiscard]] bool WriteDumpFile(const SeismicEventRecord& record, const QString& name, const QString& title,
                                 QString* error, std::stop_token stop = {});

// The text of "error.txt" for a failed calculation.
QString CalculationErrorText(int code);

// The result file names and titles.
inline const QString kSignalBeforeFile = QStringLiteral("0_SignalBefore.dtu");
inline const QString kSignalAfterFile = QStringLiteral("1_SignalAfter.dtu");
inline const QString kErrorFile = QStringLiteral("error.txt");
// The title after the denoising begins with a Latin "C": the files have always been written so.
inline const QString kSignalBeforeTitle = QStringLiteral("Исходный сигнал");
inline const QString kSignalAfterTitle = QStringLiteral("Cигнал после вейвлет-фильтрации фоновых шумов");

}  // namespace jov::detectors
