// Registration of a control library: its class goes into the program's registry, beside the other libraries.
#include "platform/automation/library.h"

#include <QFileInfo>
#include <QSet>

#include <dlfcn.h>

namespace tv {

QUuid ClassIdOf(const char* progId, const char* classIdText) {
    const QUuid fixed(QString::fromUtf8(classIdText));
    return fixed.isNull() ? ClassIdForProgId(QString::fromUtf8(progId)) : fixed;
}

namespace {

// The type information is sound when every member has a name and no two members share one.
bool TypeInfoSound(const DispatchTable& table) {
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

std::int32_t RegisterControlLibrary(const QString& libraryName, const ClassFactory& factory, const DispatchTable& table,
                                    const void* anchor) {
    if (!TypeInfoSound(table)) return static_cast<std::int32_t>(HResult::SelfRegTypeLib);
    Dl_info where{};
    if (dladdr(anchor, &where) == 0 || where.dli_fname == nullptr)
        return static_cast<std::int32_t>(HResult::SelfRegClass);
    const auto identity = factory.Identity();
    const QString typeName = libraryName + QStringLiteral(" Control");
    const QString path = QFileInfo(QString::fromLocal8Bit(where.dli_fname)).absoluteFilePath();
    // The other names first: the last registration of a class id is the one its look-up answers.
    std::vector<Registration> registrations;
    for (const QString& other : factory.OtherProgIds())
        registrations.push_back({identity.classId, other, typeName, path});
    registrations.push_back({identity.classId, identity.progId, typeName, path});
    if (!classes::WriteRegistration(libraryName, registrations))
        return static_cast<std::int32_t>(HResult::SelfRegClass);
    return 0;
}

std::int32_t UnregisterControlLibrary(const QString& libraryName) {
    return classes::RemoveRegistration(libraryName) ? 0 : static_cast<std::int32_t>(HResult::SelfRegClass);
}

}  // namespace tv
