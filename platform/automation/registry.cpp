// Registration files, ProgID and class id look-up, and creation through the library that serves a class.
#include "platform/automation/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace tv {
namespace {

// The namespace of our version-5 class ids.
const QUuid kNamespace("{8d0f4a52-3c1e-5b7a-9e26-4f1b7c0d9a31}");

// Shared by the whole process and guarded by the mutex. The mutex is recursive, so code run under
// the lock, such as a factory's constructor or a library's initialisers, may call the registry
// again on the same thread.
struct State {
    std::recursive_mutex mutex;
    std::vector<ClassFactory*> factories;
    bool loaded = false;
    QHash<QUuid, Registration> byClass;
    QHash<QString, QUuid> byProgId;  // case-folded
    std::map<QString, std::unique_ptr<Library>> libraries;
};

// The state is never deleted, so it stays usable while static objects are destroyed at exit, and
// the libraries it owns stay open.
State& TheState() {
    static State* state = new State;
    return *state;
}

// Fills both maps from the folder unless that was done already; the caller must hold the mutex.
// Files are read in name order and insert replaces, so when two files register the same class id
// or ProgID, the later file name wins.
void LoadFolder(State& s) {
    if (s.loaded) return;
    s.loaded = true;
    // Clearing first makes entries of deleted files disappear on a re-read.
    s.byClass.clear();
    s.byProgId.clear();
    QDir folder(classes::RegistryFolder());
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        const QString library = root.value(u"library").toString();
        const QJsonArray classes = root.value(u"classes").toArray();
        for (const auto& c : classes) {
            const QJsonObject o = c.toObject();
            Registration r{QUuid(o.value(u"classId").toString()), o.value(u"progId").toString(),
                           o.value(u"typeName").toString(), library};
            // QUuid turns text it cannot parse into the null id, so malformed entries are dropped
            // here. A class without a ProgID is kept, but can be found by class id alone.
            if (r.classId.isNull()) continue;
            s.byClass.insert(r.classId, r);
            if (!r.progId.isEmpty()) s.byProgId.insert(r.progId.toCaseFolded(), r.classId);
        }
    }
}

// The caller must hold the mutex. The scan runs in registration order, so the first of two
// factories with the same class id answers.
ClassFactory* InProcess(State& s, const QUuid& classId) {
    for (ClassFactory* f : s.factories)
        if (f->Identity().classId == classId) return f;
    return nullptr;
}

}  // namespace

// TALVANE_ROOT wins when it is not empty. Otherwise a library at /opt/app/lib/x.so gives /opt/app.
QString ProgramRoot() {
    const QByteArray env = qgetenv("TALVANE_ROOT");
    if (!env.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(env));
    // The tree is where this library lies, one folder up, so that a copy of the program anywhere finds it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ProgramRoot), &info) != 0 && info.dli_fname != nullptr) {
        const QFileInfo library(QFile::decodeName(info.dli_fname));
        // cleanPath removes the ".." as text only, so symbolic links must be resolved before it is
        // appended. A relative name from dladdr is not used, and the executable's folder decides
        // instead.
        if (library.isAbsolute()) return QDir::cleanPath(library.canonicalPath() + QStringLiteral("/.."));
    }
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(QFileInfo(exe.symLinkTarget()).absolutePath() + QStringLiteral("/.."));
}

// The same text gives the same id on every run and machine. Letter case counts here, though the
// look-up by ProgID ignores it.
QUuid ClassIdForProgId(QStringView progId) {
    return QUuid::createUuidV5(kNamespace, progId.toString());
}

// Libraries are keyed by absolute path, with a relative path taken from the current directory. A
// failed load is not remembered, so a later call tries again.
Library* Library::Open(const QString& path, QString* error) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    const QString key = QFileInfo(path).absoluteFilePath();
    if (auto it = s.libraries.find(key); it != s.libraries.end()) return it->second.get();
    // RTLD_NOW reports unresolved symbols here instead of at a first call. RTLD_LOCAL keeps each
    // library's symbols out of the global scope, which matters because component libraries all
    // export the same C names.
    void* handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error != nullptr) *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    auto* library = new Library(key, handle);
    s.libraries.emplace(key, std::unique_ptr<Library>(library));
    return library;
}

void* Library::Symbol(const char* name) const {
    return dlsym(handle_, name);
}

namespace classes {

QString RegistryFolder() {
    return ProgramRoot() + QStringLiteral("/registry");
}

void RegisterFactory(ClassFactory* factory) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.factories.push_back(factory);
}

// Removes every occurrence of the pointer, since registering does not check for duplicates.
void UnregisterFactory(ClassFactory* factory) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    std::erase(s.factories, factory);
}

// Only marks the maps as stale; the folder is read by the next look-up that needs it.
void Reload() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
}

// A hit is answered from memory, even if the files have changed since the last read. A miss reads
// the folder once more before giving up, so repeated look-ups of an unknown id cost a folder read
// each. In-process factories are not consulted.
std::optional<Registration> Find(const QUuid& classId) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    LoadFolder(s);
    auto it = s.byClass.constFind(classId);
    if (it == s.byClass.constEnd()) {
        s.loaded = false;  // a library may have been registered since
        LoadFolder(s);
        it = s.byClass.constFind(classId);
        if (it == s.byClass.constEnd()) return std::nullopt;
    }
    return *it;
}

std::vector<Registration> All() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    LoadFolder(s);
    std::vector<Registration> all(s.byClass.begin(), s.byClass.end());
    // QHash has no defined order, so sorting gives callers a stable list.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.progId < b.progId; });
    return all;
}

// In-process factories come before registration files, so they can stand in for a registered
// class. A miss re-reads the folder once, as in Find.
std::optional<QUuid> ClassIdFromProgId(QStringView progId) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    for (ClassFactory* f : s.factories)
        if (f->Identity().progId.compare(progId, Qt::CaseInsensitive) == 0) return f->Identity().classId;
    LoadFolder(s);
    // Must be folded in the same way as the keys LoadFolder inserts, or nothing would match.
    const QString key = progId.toString().toCaseFolded();
    auto it = s.byProgId.constFind(key);
    if (it == s.byProgId.constEnd()) {
        s.loaded = false;
        LoadFolder(s);
        it = s.byProgId.constFind(key);
        if (it == s.byProgId.constEnd()) return std::nullopt;
    }
    return *it;
}

// An unknown class gives an empty string, as does a class registered without a ProgID.
QString ProgIdFromClassId(const QUuid& classId) {
    {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        if (ClassFactory* f = InProcess(s, classId)) return f->Identity().progId;
    }
    auto r = Find(classId);
    return r ? r->progId : QString();
}

// An in-process factory takes precedence; otherwise the registration names the library, whose
// exported entry point hands out the factory.
std::unique_ptr<Control> Create(const QUuid& classId, QString* error) {
    auto fail = [&](QString why) -> std::unique_ptr<Control> {
        if (error != nullptr) *error = std::move(why);
        return nullptr;
    };
    {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        if (ClassFactory* f = InProcess(s, classId)) return f->CreateInstance();
    }
    // The lock has been released by now. Find and Open take it for themselves, so the library's
    // factory constructs the object without holding up other threads.
    const auto registration = Find(classId);
    if (!registration) return fail(QStringLiteral("class %1 is not registered").arg(classId.toString()));
    QString why;
    Library* library = Library::Open(registration->library, &why);
    if (library == nullptr) return fail(QStringLiteral("cannot load %1: %2").arg(registration->library, why));
    auto getClassObject = reinterpret_cast<exports::GetClassObjectFn>(library->Symbol(exports::kGetClassObject));
    if (getClassObject == nullptr)
        return fail(QStringLiteral("%1 is not a component library").arg(registration->library));
    ClassFactory* factory = nullptr;
    // Success takes both a zero result and a factory that was actually set.
    if (getClassObject(&classId, &factory) != 0 || factory == nullptr)
        return fail(QStringLiteral("%1 does not serve class %2").arg(registration->library, classId.toString()));
    // Exceptions from the library's constructor end here and become the error text, so the caller
    // sees null.
    try {
        auto object = factory->CreateInstance();
        if (object == nullptr) return fail(QStringLiteral("%1 made no object").arg(registration->progId));
        return object;
    } catch (const std::exception& e) {
        return fail(QStringLiteral("%1 failed to construct: %2").arg(registration->progId, e.what()));
    } catch (...) {
        return fail(QStringLiteral("%1 failed to construct").arg(registration->progId));
    }
}

// The file holds a single library path for all its classes, taken from the last registration, so
// all of them should name the same library.
bool WriteRegistration(const QString& libraryName, const std::vector<Registration>& registrations) {
    if (!QDir().mkpath(RegistryFolder())) return false;
    QJsonArray list;
    QString library;
    for (const Registration& r : registrations) {
        list.append(QJsonObject{{QStringLiteral("classId"), r.classId.toString(QUuid::WithBraces).toUpper()},
                                {QStringLiteral("progId"), r.progId},
                                {QStringLiteral("typeName"), r.typeName}});
        library = r.library;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a concurrent
    // reader finds the old or the new content, never half a file.
    QSaveFile file(RegistryFolder() + u'/' + libraryName + QStringLiteral(".json"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("library"), library}, {QStringLiteral("classes"), list}}).toJson());
    const bool ok = file.commit();
    Reload();
    return ok;
}

// A file that is already absent counts as success, so removing twice is harmless.
bool RemoveRegistration(const QString& libraryName) {
    QFile file(RegistryFolder() + u'/' + libraryName + QStringLiteral(".json"));
    const bool ok = !file.exists() || file.remove();
    Reload();
    return ok;
}

}  // namespace classes
}  // namespace tv
