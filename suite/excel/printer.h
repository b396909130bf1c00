// The simulated printer behind PrintOut: it keeps the jobs that reached it, one for each call, for whoever asks.
#pragma once

#include <QString>

#include <vector>

namespace tv::excel {

struct PrintJob {
    QString workbook;
    QString sheet;
    int copies = 1;
};

void Print(PrintJob job);
std::vector<PrintJob> PrintedJobs();
void ClearPrintedJobs();

}  // namespace tv::excel
