// The class registry: class ids and ProgIDs of registered controls, the library that serves each, and creation by
// class id. Registrations live as one small file per library in the program's registry folder, so registering
// touches nothing outside the tree it belongs to. A library is loaded only when an instance is first created.
#pragma once

#include "platform/automation/control.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tv {

class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    virtual ClassIdentity Identity() const = 0;
    // Further ProgIDs that resolve to the same class; its class id still answers the first.
    virtual std::vector<QString> OtherProgIds() const { return {}; }
    // A new object, bound to its table and identity, without a window yet.
    virtual std::unique_ptr<Control> CreateInstance() = 0;
};

// One registered class as a registration file keeps it.
struct Registration {
    QUuid classId;
    QString progId;
    QString typeName;
    QString library;  // absolute path of the shared object
};

// The root of the program's tree: TALVANE_ROOT when set, else the folder above the running executable.
QString ProgramRoot();
// The version-5 UUID of a ProgID in the program's namespace: the class id of every class whose id is ours to choose.
QUuid ClassIdForProgId(QStringView progId);

namespace classes {

// In-process classes (stand-ins built into the program, test doubles). Not owned; must outlive their use.
void RegisterFactory(ClassFactory* factory);
void UnregisterFactory(ClassFactory* factory);

// Creates a new object of the class, from an in-process factory or from the registered library. On failure answers
// null and, when asked, says why.
std::unique_ptr<Control> Create(const QUuid& classId, QString* error = nullptr);
std::optional<QUuid> ClassIdFromProgId(QStringView progId);
QString ProgIdFromClassId(const QUuid& classId);
std::optional<Registration> Find(const QUuid& classId);
std::vector<Registration> All();

// The registry folder and its files, for the registration exports of libraries.
QString RegistryFolder();
[[nodiscard]] bool WriteRegistration(const QString& libraryName, const std::vector<Registration>& classes);
[[nodiscard]] bool RemoveRegistration(const QString& libraryName);
// Forgets what was read, so that the next look-up reads the folder again.
void Reload();

}  // namespace classes

// What a component library exports, by these C names.
namespace exports {
inline constexpr const char* kGetClassObject = "DllGetClassObject";
inline constexpr const char* kRegisterServer = "DllRegisterServer";
inline constexpr const char* kUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kGetCompInfo = "GetCompInfo";
inline constexpr const char* kLibraryInfo = "TalvaneLibraryInfo";

using GetClassObjectFn = std::int32_t (*)(const QUuid* classId, ClassFactory** factory);
using RegisterServerFn = std::int32_t (*)();
using GetCompInfoFn = std::int32_t (*)(QString* progId, QString* name, std::int32_t* scheme,
                                       std::int32_t* operatorView);
}  // namespace exports

// A loaded shared object; libraries stay loaded for the life of the process.
class Library {
public:
    // Loads (or finds already loaded) the library; null with an error text when it cannot be loaded.
    static Library* Open(const QString& path, QString* error = nullptr);
    void* Symbol(const char* name) const;
    const QString& Path() const { return path_; }

private:
    Library(QString path, void* handle) : path_(std::move(path)), handle_(handle) {}
    QString path_;
    void* handle_;
};

}  // namespace tv
