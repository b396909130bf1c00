// Every catalogued component keeps its settings through saving and opening: each writable property the project
// file holds is put to a valid value other than its default, the project is saved and opened by the program's own
// code in a fresh model, and every property of both instances reads back as it was saved.
#include "tests/host/file/file_fixture.h"
#include "tests/support/catalogue.h"

#include "host/project/property_set.h"
#include "platform/window/post.h"

#include <QApplication>

#include <cmath>

namespace tv {
namespace {

using Entry = rig::CatalogueEntry;

// The values tried for a property, in order, until one reads back other than the default.
std::vector<Variant> Candidates(const PropertyDescriptor& p, const Variant& current) {
    std::vector<Variant> values;
    const auto numbers = [&](double d) {
        for (double n : {d + 1, d - 1, 1.0, 2.0, d + 10, 0.0})
            values.push_back(n);
    };
    switch (p.varType) {
        case VarType::Bool:
            values.push_back(!current.ToBool().value_or(false));
            break;
        case VarType::R4:
        case VarType::R8: {
            const double d = current.ToDouble().value_or(0);
            for (double n : {d + 1.5, d - 1.5, 0.5, 2.5, d * 2, 0.0})
                values.push_back(n);
            break;
        }
        case VarType::BStr:
            for (const char* text : {"Проверка 1", "1", "0.5", "A"})
                values.push_back(QString::fromUtf8(text));
            break;
        case VarType::I4:
            if (p.typeName == u"OLE_COLOR") values.push_back(current.ToInt32().value_or(0) ^ 0x00203040);
            numbers(current.ToDouble().value_or(0));
            break;
        default:
            numbers(current.ToDouble().value_or(0));
            break;
    }
    // Each as the property's own type, as the property pane and the loader put it.
    std::vector<Variant> typed;
    for (const Variant& v : values)
        if (auto converted = v.ChangeType(p.varType)) typed.push_back(*converted);
    return typed;
}

bool ReadOnly(const Control& control, DispId id) {
    for (const VarInfo& v : control.GetTypeInfo().Variables())
        if (v.id == id) return v.readOnly;
    return true;
}

// Floats are stored with 7 significant digits and doubles with 15, as the files in use have them, so the last digit
// may differ; everything else comes back exactly.
bool SameValue(const PropertyDescriptor& a, const PropertyDescriptor& b) {
    const auto close = [](double x, double y, double digits) {
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        return x == y || std::abs(x - y) <= digits * std::max(std::abs(x), std::abs(y));
    };
    switch (a.varType) {
        case VarType::R4:
            return close(a.floatValue, b.floatValue, 1e-6);
        case VarType::R8:
            return close(a.doubleValue, b.doubleValue, 1e-14);
        default:
            return ComponentPropertySet::ValueText(a) == ComponentPropertySet::ValueText(b);
    }
}

class EverySetting : public FileTest, public testing::WithParamInterface<Entry> {
protected:
    // Components with an appearance need the widget application, which the file tests alone do not make.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "talvane-settings";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
        FileTest::SetUpTestSuite();
    }

    std::vector<PropertyDescriptor> Properties(CCommon& of, int index) {
        ComponentPropertySet set(of);
        set.ReadFromComponent(index, of.Component(index).Instance().window, of.Component(index).progId);
        return set.Properties();
    }

    // Puts each writable property that the file keeps to the first candidate that the component takes and reads
    // back as other than its default. Answers the names of those that took none.
    QStringList ChangeEveryProperty(int index) {
        QStringList unchanged;
        for (const PropertyDescriptor& p : Properties(model, index)) {
            Control* control = model.GetWindow(index);
            if (control == nullptr) break;
            if (!PropertyAttributeValue(p) || ReadOnly(*control, p.dispId)) continue;
            Variant before;
            control->GetProperty(p.dispId, before);
            bool changed = false;
            for (const Variant& candidate : Candidates(p, before)) {
                if ((control = model.GetWindow(index)) == nullptr) break;
                if (!Succeeded(control->PutProperty(p.dispId, candidate))) continue;
                Variant after;
                control->GetProperty(p.dispId, after);
                if ((changed = !(after == before))) break;
            }
            if (!changed) unchanged.append(p.name);
            DeliverPostedMessages();
        }
        return unchanged;
    }
};

TEST_P(EverySetting, SurvivesSavingAndOpening) {
    const Entry& entry = GetParam();
    const std::string progId = entry.progId.toStdString();
    pages->CreatePageFrame(QStringLiteral("Страница 1"));
    const Dropped dropped = Drop(progId.c_str(), 0, entry.inOperate, 20, 20);
    ASSERT_GE(dropped.scheme, 0);
    DeliverPostedMessages();
    // The design view is the page's current one: saving hands the scheme instance's state to its twin.
    const QStringList unchanged = ChangeEveryProperty(dropped.scheme);
    if (!unchanged.isEmpty()) std::printf("[   NOTE   ] kept their defaults: %s\n", qPrintable(unchanged.join(", ")));

    const QString path = PathOf(QStringLiteral("settings.tpx"));
    ASSERT_TRUE(Save(path));
    EXPECT_TRUE(saveMessages.empty()) << saveMessages.front().text.toStdString();
    DeliverPostedMessages();
    const LoadOutcome outcome = Open(path);
    ASSERT_TRUE(outcome.loaded);
    for (const ProjectMessage& m : outcome.messages)
        ADD_FAILURE() << "opening: " << m.text.toStdString();

    const QUuid guid = model.Component(dropped.scheme).Guid();
    for (const auto& [saved, op] : {std::pair{dropped.scheme, false}, std::pair{dropped.op, true}}) {
        if (saved < 0) continue;
        const int opened = Loaded(guid, op);
        ASSERT_GE(opened, 0) << (op ? "operator instance" : "scheme instance");
        const std::vector<PropertyDescriptor> before = Properties(model, saved), after = Properties(loaded, opened);
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(before[i].name, after[i].name);
            EXPECT_TRUE(SameValue(before[i], after[i]))
                << (op ? "operator " : "scheme ") << before[i].name.toStdString() << ": saved "
                << ComponentPropertySet::ValueText(before[i]).toStdString() << ", opened "
                << ComponentPropertySet::ValueText(after[i]).toStdString();
        }
    }
}

// Without a catalogue there would be nothing to test, and the suite would pass.
TEST(EverySettingCatalogue, ListsTheBuiltComponents) {
    EXPECT_FALSE(rig::Catalogue().empty()) << "no catalogue in the build tree: build the target catalogue";
}

INSTANTIATE_TEST_SUITE_P(Every, EverySetting, testing::ValuesIn(rig::Catalogue()),
                         [](const testing::TestParamInfo<Entry>& info) { return rig::TestNameOf(info.param.progId); });

}  // namespace
}  // namespace tv
