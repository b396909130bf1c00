// Registration of a component library: its class goes into the program's registry, beside the other libraries.
#include "base/component.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace jov {

QUuid ClassIdOf(const ComponentInfo& info) {
    const QUuid fixed(QString::fromUtf8(info.classId));
    return fixed.isNull() ? tv::ClassIdForProgId(QString::fromUtf8(info.progId)) : fixed;
}

namespace {

// The type information is sound when every member has a name and no two members share one.
bool TypeInfoSound(const tv::DispatchTable& table) {
    QSet<QString> names;
    for (const auto& entry : table.Entries()) {
        if (entry.name.isEmpty()) return false;
        const QString key = entry.name.toCaseFolded();
        if (names.contains(key)) return false;
        names.insert(key);
    }
    return true;
}

}  // namespace

std::int32_t RegisterLibrary(const tv::ClassFactory& factory, const tv::DispatchTable& table, const void* anchor) {
    if (!TypeInfoSound(table)) return static_cast<std::int32_t>(tv::HResult::SelfRegTypeLib);
    Dl_info where{};
    if (dladdr(anchor, &where) == 0 || where.dli_fname == nullptr)
        return static_cast<std::int32_t>(tv::HResult::SelfRegClass);
    const auto identity = factory.Identity();
    const tv::Registration registration{identity.classId, identity.progId,
                                        module::LibraryName() + QStringLiteral(" Control"),
                                        QFileInfo(QString::fromLocal8Bit(where.dli_fname)).absoluteFilePath()};
    if (!tv::classes::WriteRegistration(module::LibraryName(), {registration}))
        return static_cast<std::int32_t>(tv::HResult::SelfRegClass);
    return 0;
}

std::int32_t UnregisterLibrary() {
    return tv::classes::RemoveRegistration(module::LibraryName()) ? 0
                                                                  : static_cast<std::int32_t>(tv::HResult::SelfRegClass);
}

}  // namespace jov
