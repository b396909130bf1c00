// Crash dumps: when the process receives a fatal signal, a file is written under the given name with the signal,
// a backtrace and the loaded modules, and the process then ends as the signal would have ended it. Everything that
// runs in the failing process is async-signal-safe: no allocation, no locks, no stdio.
#pragma once

#include <csignal>
#include <cstddef>
#include <ctime>

namespace tv::crash {

// The suffix of a dump file for a moment: "_YYYYMMDD_HHMMSS_jov.dmp" in UTC, whatever the local time zone. `out`
// gets at least kSuffixSize bytes, zero-terminated.
inline constexpr std::size_t kSuffixSize = 25;
void FormatDumpSuffix(std::time_t moment, char* out);

// Makes the writer the handler of the fatal signals (segmentation and bus faults, illegal instructions, arithmetic
// errors, abort, traps, bad system calls); on the installing thread it runs on a stack of its own, so that an
// overflow there is caught too. Dumps go to
// `name` followed by the suffix of the failure's moment; a name of more than 4000 bytes is cut.
void InstallCrashDumpFilter(const char* name);

// Writes one dump for a signal to `name` plus the suffix of now. 0 when written, else the error number of the
// failure. Safe to call from a signal handler.
int WriteCrashDump(const char* name, int signal, const siginfo_t* info);

}  // namespace tv::crash
