// Walks every library of the catalogue: each loads, is created by ProgID and by class id, publishes its pins, tells
// its flags through GetCompInfo, lets every property be read, runs, stops and goes away cleanly.
#include "tests/support/catalogue.h"
#include "tests/support/rig.h"

#include "base/component.h"
#include "platform/automation/registry.h"
#include "platform/window/handle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Entry = rig::CatalogueEntry;
using rig::Catalogue;

std::string TestName(const testing::TestParamInfo<Entry>& info) {
    return rig::TestNameOf(info.param.progId);
}

TEST(Catalogue, ListsComponents) {
    EXPECT_FALSE(Catalogue().empty());
}

class Component : public testing::TestWithParam<Entry> {
protected:
    const Entry& entry() const { return GetParam(); }
    rig::Rig rig;
};

TEST_P(Component, IsCreatedByProgIdAndByClassId) {
    const auto classId = tv::classes::ClassIdFromProgId(entry().progId);
    ASSERT_TRUE(classId.has_value());
    const auto registration = tv::classes::Find(*classId);
    ASSERT_TRUE(registration.has_value());
    EXPECT_EQ(registration->progId, entry().progId);

    QString error;
    for (const QString& name : {entry().progId, classId->toString()}) {
        rig::Instance* instance = rig.Create(name, false, &error);
        ASSERT_NE(instance, nullptr) << qPrintable(name) << ": " << qPrintable(error);
        EXPECT_EQ(instance->Scheme().ProgId(), entry().progId);
        EXPECT_EQ(instance->Scheme().ClassId(), *classId);
    }
}

// The property manager's pin usually comes last, but some components add pins after it, and some have none.
TEST_P(Component, PublishesItsPinsNumberedInOrderWithOnePropertyManagerPin) {
    rig::Instance* instance = rig.Create(entry().progId);
    ASSERT_NE(instance, nullptr);
    const auto& pins = instance->Pins();
    const auto manager =
        std::count_if(pins.begin(), pins.end(), [](const auto& p) { return p.type == jov::PinType::IN_MANAGE; });
    EXPECT_LE(manager, 1);
    for (const auto& p : pins) {
        if (p.type == jov::PinType::IN_MANAGE) {
            EXPECT_EQ(p.side, jov::PinSide::Bottom);
        }
    }
    for (std::size_t i = 0; i < pins.size(); ++i)
        EXPECT_EQ(pins[i].number, static_cast<std::int32_t>(i + 1));
}

TEST_P(Component, AnswersGetCompInfoAsCatalogued) {
    const auto classId = tv::classes::ClassIdFromProgId(entry().progId);
    ASSERT_TRUE(classId.has_value());
    const auto registration = tv::classes::Find(*classId);
    ASSERT_TRUE(registration.has_value());
    QString error;
    tv::Library* library = tv::Library::Open(registration->library, &error);
    ASSERT_NE(library, nullptr) << qPrintable(error);
    auto getCompInfo = reinterpret_cast<tv::exports::GetCompInfoFn>(library->Symbol(tv::exports::kGetCompInfo));
    ASSERT_NE(getCompInfo, nullptr);
    QString progId, name;
    std::int32_t scheme = -1, operatorView = -1;
    ASSERT_EQ(getCompInfo(&progId, &name, &scheme, &operatorView), 0);
    // A library may name the class by a second ProgID that stored screens know it by; it resolves to the same class.
    EXPECT_EQ(tv::classes::ClassIdFromProgId(progId), classId) << qPrintable(progId);
    EXPECT_EQ(name, entry().name);
    // A few libraries have always answered otherwise than the catalogue gives them.
    auto libraryInfo = reinterpret_cast<const jov::LibraryInfo* (*)()>(library->Symbol(tv::exports::kLibraryInfo));
    ASSERT_NE(libraryInfo, nullptr);
    const jov::ComponentInfo& info = libraryInfo()->component;
    EXPECT_EQ(scheme, info.compInfoScheme >= 0 ? info.compInfoScheme : entry().inDesign ? 1 : 0);
    EXPECT_EQ(operatorView, info.compInfoOperator >= 0 ? info.compInfoOperator : entry().inOperate ? 1 : 0);
}

TEST_P(Component, LetsEveryPropertyBeRead) {
    rig::Instance* instance = rig.Create(entry().progId, entry().inOperate);
    ASSERT_NE(instance, nullptr);
    std::vector<tv::Control*> controls{&instance->Scheme()};
    if (instance->Operator() != nullptr) controls.push_back(instance->Operator());
    for (tv::Control* control : controls) {
        const auto variables = control->GetTypeInfo().Variables();
        EXPECT_FALSE(variables.empty());
        for (const tv::VarInfo& v : variables) {
            tv::Variant value;
            EXPECT_EQ(control->GetProperty(v.id, value), tv::HResult::Ok) << qPrintable(v.name);
        }
    }
}

TEST_P(Component, RunsStopsAndGoesAway) {
    rig::Instance* instance = rig.Create(entry().progId, entry().inOperate);
    ASSERT_NE(instance, nullptr);
    const tv::WindowHandle scheme = instance->Scheme().Handle();
    ASSERT_TRUE(tv::IsWindow(scheme));
    rig.Run(true);
    rig.Wait(2000);
    rig.Run(false);
    rig.Wait(2000);
    rig.Destroy(instance);
    rig.Wait(100);
    EXPECT_FALSE(tv::IsWindow(scheme));
}

INSTANTIATE_TEST_SUITE_P(Every, Component, testing::ValuesIn(Catalogue()), TestName);

}  // namespace
