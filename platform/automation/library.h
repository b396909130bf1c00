// The boilerplate of a control library, written once: the class factory of its one control class and the exports
// through which the registry creates and registers it.
//
//   TV_CONTROL_LIBRARY(ServerControl, {.progId = "Suite.Server.1", .classId = "{...}"})
#pragma once

#include "platform/automation/registry.h"

#include <QString>
#include <QUuid>

namespace tv {

// The library's own name (the file name without its suffix); the build defines it once in every library.
QString ThisLibraryName();

struct ControlInfo {
    const char* progId;
    const char* classId = "";  // a fixed class id; empty for the version-5 UUID of the ProgID
};

QUuid ClassIdOf(const char* progId, const char* classIdText);

// Makes the objects of one class and its dispatch table. `Describe` fills the table: the class's own
// `T::Describe(members)` by default; component libraries add the base's members first.
template <class T>
struct DescribeOwn {
    static void Describe(Members<T>& members) {
        if constexpr (requires { T::Describe(members); }) T::Describe(members);
    }
};

template <class T, class Describer = DescribeOwn<T>>
class ControlFactory final : public ClassFactory {
public:
    // `otherProgId`, when not empty, is a second ProgID registered for the same class.
    ControlFactory(const char* progId, const char* classIdText, const char* otherProgId = "")
        : identity_{ClassIdOf(progId, classIdText), QString::fromUtf8(progId)},
          otherProgId_(QString::fromUtf8(otherProgId)) {}

    ClassIdentity Identity() const override { return identity_; }
    std::vector<QString> OtherProgIds() const override {
        if (otherProgId_.isEmpty()) return {};
        return {otherProgId_};
    }

    std::unique_ptr<Control> CreateInstance() override {
        auto object = std::make_unique<T>();
        object->Bind(&Table(), identity_, static_cast<void*>(object.get()));
        return object;
    }

    static const DispatchTable& Table() {
        static const DispatchTable table = [] {
            DispatchTable t;
            {
                Members<T> members(t);
                Describer::Describe(members);
            }
            t.Seal();
            return t;
        }();
        return table;
    }

private:
    ClassIdentity identity_;
    QString otherProgId_;
};

// What DllRegisterServer and DllUnregisterServer do for any library.
std::int32_t RegisterControlLibrary(const QString& libraryName, const ClassFactory& factory, const DispatchTable& table,
                                    const void* anchor);
std::int32_t UnregisterControlLibrary(const QString& libraryName);

}  // namespace tv

#define TV_EXPORT extern "C" __attribute__((visibility("default")))

// The exports of a library whose one factory is returned by `factoryFn()` and whose table is `TableExpr`.
#define TV_LIBRARY_EXPORTS(factoryFn, TableExpr)                                                    \
    TV_EXPORT std::int32_t DllGetClassObject(const QUuid* classId, ::tv::ClassFactory** factory) {  \
        if (classId == nullptr || factory == nullptr || *classId != factoryFn().Identity().classId) \
            return static_cast<std::int32_t>(::tv::HResult::ClassNotRegistered);                    \
        *factory = &factoryFn();                                                                    \
        return 0;                                                                                   \
    }                                                                                               \
    TV_EXPORT std::int32_t DllRegisterServer() {                                                    \
        return ::tv::RegisterControlLibrary(::tv::ThisLibraryName(), factoryFn(), TableExpr,        \
                                            reinterpret_cast<const void*>(&DllRegisterServer));     \
    }                                                                                               \
    TV_EXPORT std::int32_t DllUnregisterServer() {                                                  \
        return ::tv::UnregisterControlLibrary(::tv::ThisLibraryName());                             \
    }                                                                                               \
    TV_EXPORT std::int32_t DllCanUnloadNow() {                                                      \
        return 1;                                                                                   \
    }

// A library of one plain control class.
#define TV_CONTROL_LIBRARY(Class, ...)                                         \
    namespace {                                                                \
    ::tv::ControlFactory<Class>& TheControlFactory() {                         \
        static const ::tv::ControlInfo info __VA_ARGS__;                       \
        static ::tv::ControlFactory<Class> factory(info.progId, info.classId); \
        return factory;                                                        \
    }                                                                          \
    }                                                                          \
    TV_LIBRARY_EXPORTS(TheControlFactory, ::tv::ControlFactory<Class>::Table())
