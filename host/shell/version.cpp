// The version numbers come from the build, which stamps the date it was configured on.
#include "host/shell/version.h"

namespace tv::shell {

FileVersion ProgramFileVersion() {
    return {TALVANE_VERSION_YEAR, TALVANE_VERSION_MONTH, TALVANE_VERSION_DAY, 0};
}

QString VersionLine(const FileVersion& version) {
    return QStringLiteral("Version") + QString::asprintf(" %02d.%02d.%04d", version.day, version.month, version.year);
}

}  // namespace tv::shell
