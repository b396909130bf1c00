// Declares a component library in one line: its class, ProgID, display name, palette group, instance flags and icon.
// The declaration makes the class factory, the registration exports and GetCompInfo.
//
//   JOV_COMPONENT(CJovSumCtrl, {.progId = "JOV.Sum.1", .name = "Сложение", .group = jov::Group::Scalar, .icon = "+"})
#pragma once

#include "base/jov_basic_ole.h"
#include "base/module.h"
#include "platform/automation/registry.h"

namespace jov {

struct ComponentInfo {
    const char* progId;
    const char* name;
    Group group;
    const char* icon;          // a glyph or short symbol drawn on the group's tile
    bool inDesign = true;      // has a scheme instance
    bool inOperate = false;    // has an operator appearance
    const char* help = "";     // one sentence for the palette and the help page
    const char* classId = "";  // a fixed class id; empty for the version-5 UUID of the ProgID
};

// What the catalogue and the help pages read of a library.
struct LibraryInfo {
    ComponentInfo component;
    QUuid classId;
    QString library;
};

QUuid ClassIdOf(const ComponentInfo& info);

template <class T>
class ComponentFactory final : public tv::ClassFactory {
public:
    explicit ComponentFactory(const ComponentInfo& info) : info_(info), classId_(ClassIdOf(info)) {}

    tv::ClassIdentity Identity() const override { return {classId_, QString::fromUtf8(info_.progId)}; }

    std::unique_ptr<tv::Control> CreateInstance() override {
        auto object = std::make_unique<T>();
        object->Bind(&Table(), Identity(), static_cast<void*>(object.get()));
        return object;
    }

    static const tv::DispatchTable& Table() {
        static const tv::DispatchTable table = [] {
            tv::DispatchTable t;
            {
                tv::Members<T> members(t);
                CJovBasicOle::DescribeBase(members);
                if constexpr (requires { T::Describe(members); }) T::Describe(members);
            }
            t.Seal();
            return t;
        }();
        return table;
    }

    const ComponentInfo& Info() const { return info_; }
    const QUuid& ClassId() const { return classId_; }

private:
    ComponentInfo info_;
    QUuid classId_;
};

// The library's exports, written once for all libraries.
std::int32_t RegisterLibrary(const tv::ClassFactory& factory, const tv::DispatchTable& table, const void* anchor);
std::int32_t UnregisterLibrary();

}  // namespace jov

#define JOV_EXPORT extern "C" __attribute__((visibility("default")))

#define JOV_COMPONENT(Class, ...)                                                                                \
    namespace {                                                                                                  \
    ::jov::ComponentFactory<Class>& TheFactory() {                                                               \
        static ::jov::ComponentFactory<Class> factory(::jov::ComponentInfo __VA_ARGS__);                         \
        return factory;                                                                                          \
    }                                                                                                            \
    }                                                                                                            \
    JOV_EXPORT std::int32_t DllGetClassObject(const QUuid* classId, ::tv::ClassFactory** factory) {              \
        if (classId == nullptr || factory == nullptr || *classId != TheFactory().ClassId())                      \
            return static_cast<std::int32_t>(::tv::HResult::ClassNotRegistered);                                 \
        *factory = &TheFactory();                                                                                \
        return 0;                                                                                                \
    }                                                                                                            \
    JOV_EXPORT std::int32_t DllRegisterServer() {                                                                \
        return ::jov::RegisterLibrary(TheFactory(), ::jov::ComponentFactory<Class>::Table(),                     \
                                      reinterpret_cast<const void*>(&DllRegisterServer));                        \
    }                                                                                                            \
    JOV_EXPORT std::int32_t DllUnregisterServer() { return ::jov::UnregisterLibrary(); }                         \
    JOV_EXPORT std::int32_t DllCanUnloadNow() { return 1; }                                                      \
    JOV_EXPORT std::int32_t GetCompInfo(QString* progId, QString* name, std::int32_t* scheme,                    \
                                        std::int32_t* operatorView) {                                            \
        const ::jov::ComponentInfo& info = TheFactory().Info();                                                  \
        if (progId != nullptr) *progId = QString::fromUtf8(info.progId);                                         \
        if (name != nullptr) *name = QString::fromUtf8(info.name);                                               \
        if (scheme != nullptr) *scheme = info.inDesign ? 1 : 0;                                                  \
        if (operatorView != nullptr) *operatorView = info.inOperate ? 1 : 0;                                     \
        return 0;                                                                                                \
    }                                                                                                            \
    JOV_EXPORT const ::jov::LibraryInfo* TalvaneLibraryInfo() {                                                  \
        static const ::jov::LibraryInfo info{TheFactory().Info(), TheFactory().ClassId(),                        \
                                             ::jov::module::LibraryName()};                                      \
        return &info;                                                                                            \
    }
