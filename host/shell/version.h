// The program's file version, whose numbers encode the date it was built: year.month.day.build.
#pragma once

#include <QString>

namespace tv::shell {

struct FileVersion {
    int year = 0;
    int month = 0;
    int day = 0;
    int build = 0;
};

FileVersion ProgramFileVersion();
// "Version dd.mm.yyyy", the splash window's version line.
QString VersionLine(const FileVersion& version);

}  // namespace tv::shell
