// Declares a component library in one line: its class, ProgID, display name, palette group, instance flags and icon.
// The declaration makes the class factory, the registration exports and GetCompInfo.
//
//   JOV_COMPONENT(CJovSumCtrl, {.progId = "JOV.Sum.1", .name = "Сложение", .group = jov::Group::Scalar, .icon = "+"})
#pragma once

#include "base/jov_basic_ole.h"
#include "base/module.h"
#include "platform/automation/library.h"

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
    // The ProgID that GetCompInfo names, where stored screens know the class by another name than its factory's;
    // it is registered for the class as well. Empty: the ProgID.
    const char* compInfoProgId = "";
    // What GetCompInfo answers for the scheme instance and the operator appearance where a library has always answered
    // otherwise than the catalogue gives it (-1: as above).
    int compInfoScheme = -1;
    int compInfoOperator = -1;
};

// What the catalogue and the help pages read of a library.
struct LibraryInfo {
    ComponentInfo component;
    QUuid classId;
    QString library;
};

// A component's table: the base's members, then the component's own, which hide base members of the same id.
template <class T>
struct DescribeComponent {
    static void Describe(tv::Members<T>& members) {
        CJovBasicOle::DescribeBase(members);
        if constexpr (requires { T::Describe(members); }) T::Describe(members);
    }
};

template <class T>
using ComponentFactory = tv::ControlFactory<T, DescribeComponent<T>>;

}  // namespace jov

#define JOV_COMPONENT(Class, ...)                                                                                     \
    namespace {                                                                                                       \
    const ::jov::ComponentInfo& TheComponentInfo() {                                                                  \
        static const ::jov::ComponentInfo info __VA_ARGS__;                                                           \
        return info;                                                                                                  \
    }                                                                                                                 \
    ::jov::ComponentFactory<Class>& TheFactory() {                                                                    \
        static ::jov::ComponentFactory<Class> factory(TheComponentInfo().progId, TheComponentInfo().classId,          \
                                                      TheComponentInfo().compInfoProgId);                             \
        return factory;                                                                                               \
    }                                                                                                                 \
    }                                                                                                                 \
    TV_LIBRARY_EXPORTS(TheFactory, ::jov::ComponentFactory<Class>::Table())                                           \
    TV_EXPORT std::int32_t GetCompInfo(QString* progId, QString* name, std::int32_t* scheme,                          \
                                       std::int32_t* operatorView) {                                                  \
        const ::jov::ComponentInfo& info = TheComponentInfo();                                                        \
        if (progId != nullptr) *progId = QString::fromUtf8(*info.compInfoProgId ? info.compInfoProgId : info.progId); \
        if (name != nullptr) *name = QString::fromUtf8(info.name);                                                    \
        if (scheme != nullptr) *scheme = info.compInfoScheme >= 0 ? info.compInfoScheme : info.inDesign ? 1 : 0;      \
        if (operatorView != nullptr)                                                                                  \
            *operatorView = info.compInfoOperator >= 0 ? info.compInfoOperator : info.inOperate ? 1 : 0;              \
        return 0;                                                                                                     \
    }                                                                                                                 \
    TV_EXPORT const ::jov::LibraryInfo* TalvaneLibraryInfo() {                                                        \
        static const ::jov::LibraryInfo info{TheComponentInfo(), TheFactory().Identity().classId,                     \
                                             ::tv::ThisLibraryName()};                                                \
        return &info;                                                                                                 \
    }
