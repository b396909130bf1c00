// The simulated printer's queue, one for the process and safe from any thread.
#include "suite/excel/printer.h"

#include <mutex>

namespace tv::excel {

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::vector<PrintJob>& Jobs() {
    static std::vector<PrintJob> jobs;
    return jobs;
}

}  // namespace

void Print(PrintJob job) {
    std::lock_guard guard(Lock());
    Jobs().push_back(std::move(job));
}

std::vector<PrintJob> PrintedJobs() {
    std::lock_guard guard(Lock());
    return Jobs();
}

void ClearPrintedJobs() {
    std::lock_guard guard(Lock());
    Jobs().clear();
}

}  // namespace tv::excel
