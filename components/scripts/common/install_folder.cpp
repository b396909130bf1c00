// The family's folder of the suite's files.
#include "components/scripts/common/install_folder.h"

#include "platform/automation/registry.h"

namespace jov::scripts {

QString ScadaFolder() {
    QString folder = tv::ProgramRoot();
    if (folder.isEmpty()) return {};
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + QStringLiteral("scada/");
}

}  // namespace jov::scripts
