// The property set against a real component and against stand-ins with chosen type information: what is listed,
// under which type names, the host-held geometry of scheme blocks, writing back, and the property-manager requests.
#include "host/project/property_set.h"
#include "host/project/common.h"
#include "host/project/property_requests.h"
#include "tests/host/project/fake_component.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tv::VarType;
using tvtest::FakeComponent;
using tvtest::Var;

int AddInstance(tv::CCommon& model, tv::WindowHandle window, bool operatorView, tv::Control* control = nullptr) {
    tv::CompRecord record;
    record.progId = QStringLiteral("JOV.Test.1");
    record.isOperatorView = operatorView;
    // The edges are left, top, right and bottom, so the block is 162 - 100 = 62 wide and 70 - 20 =
    // 50 high. The geometry test counts on these numbers.
    record.blockRect = {100, 20, 162, 70};
    record.instanceRect = record.blockRect;
    const int index = model.AddComponent(std::move(record));
    model.SetInstance(index, tv::InstanceRef{.exists = true, .window = window, .control = control});
    // The handle doubles as the identifier, which is why the property requests below can address a
    // component by its window handle.
    model.SetIdentifier(index, static_cast<int>(window));
    return index;
}

// Keeps the order of the list, so a comparison with the result checks the sequence as well as the
// membership.
QStringList Names(const tv::ComponentPropertySet& set) {
    QStringList names;
    for (const auto& d : set.Properties())
        names << d.name;
    return names;
}

// Returns a pointer into the set's own list, or null when no descriptor has the name. A new read
// refills that list, so look the descriptor up again after it instead of keeping the pointer.
tv::PropertyDescriptor* Find(tv::ComponentPropertySet& set, const char* name) {
    auto& list = set.Properties();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.name == QLatin1String(name); });
    return it == list.end() ? nullptr : &*it;
}

TEST(PropertySet, ListsARealComponentsOwnPropertiesAndTheBaseOnlyForASingleSelectionInThePane) {
    rig::Rig rig;
    rig::Instance* sum = rig.Create(u"JOV.Sum.1");
    ASSERT_NE(sum, nullptr);
    tv::CCommon model;
    const int index = AddInstance(model, sum->Scheme().Handle(), false, &sum->Scheme());
    // A second record over the same window, needed just to make a selection of two.
    const int other = AddInstance(model, sum->Scheme().Handle(), false, &sum->Scheme());
    // Set before the reads, so that the value text checked at the end has to come from the
    // component.
    ASSERT_EQ(sum->Set(u"First", 2.5f), tv::HResult::Ok);

    tv::ComponentPropertySet set(model);
    struct Case {
        std::vector<int> selected;
        tv::PropertyScope scope;
        bool base;
    } cases[] = {
        {{index}, tv::PropertyScope::BySelection, true},
        {{index, other}, tv::PropertyScope::BySelection, false},
        {{}, tv::PropertyScope::BySelection, false},
        // Saving, loading and the twin transfer see one list whatever the selection.
        {{index}, tv::PropertyScope::Own, false},
        {{index, other}, tv::PropertyScope::Own, false},
    };
    // One set serves the five cases in turn, so a read must also replace the earlier list: Caption
    // and Width from the first case have to be gone in the second.
    for (const Case& c : cases) {
        model.selectedComponents = c.selected;
        set.ReadFromComponent(index, sum->Scheme().Handle(), QStringLiteral("JOV.Sum.1"), c.scope);
        SCOPED_TRACE(Names(set).join(u',').toStdString());
        EXPECT_EQ(set.ProgId(), QStringLiteral("JOV.Sum.1"));
        ASSERT_NE(Find(set, "First"), nullptr);
        EXPECT_EQ(Find(set, "Caption") != nullptr, c.base);
        EXPECT_EQ(Find(set, "Width") != nullptr, c.base);
        EXPECT_EQ(Find(set, "meDispatch"), nullptr);  // a dispatch interface has no type name
        EXPECT_EQ(Find(set, "AboutBox"), nullptr);    // methods are not properties
        // ApplyValue is handed a descriptor and a value but no index, so the descriptor itself has
        // to say which record it belongs to.
        for (const auto& d : set.Properties())
            EXPECT_EQ(d.componentIndex, index);
    }
    // Taken after the loop because the reads inside it refill the list. It shows the last case,
    // the component's own scope with two records selected.
    const tv::PropertyDescriptor* first = Find(set, "First");
    EXPECT_EQ(first->description, QStringLiteral("Первый операнд"));
    EXPECT_EQ(first->dispId, 3);
    EXPECT_EQ(tv::ComponentPropertySet::ValueText(*first), QStringLiteral("2.5"));
}

// Follows an edit the whole way: text is converted to the property's type, put into the component,
// read back through its getter and finally seen in what the component computes.
TEST(PropertySet, WritesAnEditedValueBackIntoTheRealComponent) {
    rig::Rig rig;
    rig::Instance* sum = rig.Create(u"JOV.Sum.1");
    ASSERT_NE(sum, nullptr);
    tv::CCommon model;
    const int index = AddInstance(model, sum->Scheme().Handle(), false, &sum->Scheme());
    model.selectedComponents = {index};
    tv::ComponentPropertySet set(model);
    // Caption belongs to the base properties, which are listed because this record is the sole
    // selection and the scope follows the selection.
    set.ReadFromComponent(index, sum->Scheme().Handle(), QStringLiteral("JOV.Sum.1"), tv::PropertyScope::BySelection);
    // The two iterators below point into this list, so no read may come between finding them and
    // applying the values.
    auto& list = set.Properties();
    auto second = std::find_if(list.begin(), list.end(), [](auto& d) { return d.name == QLatin1String("Second"); });
    auto caption = std::find_if(list.begin(), list.end(), [](auto& d) { return d.name == QLatin1String("Caption"); });
    ASSERT_NE(second, list.end());
    ASSERT_NE(caption, list.end());

    EXPECT_TRUE(set.ApplyValue(*second, tv::Variant(QStringLiteral("7.25"))));
    EXPECT_TRUE(set.ApplyValue(*caption, tv::Variant(QStringLiteral("Итог"))));
    EXPECT_EQ(sum->Get(u"Second")->ToDouble(), 7.25);
    EXPECT_EQ(sum->Get(u"Caption")->ToText(), QStringLiteral("Итог"));
    // With 1 sent in, the sum is 1 + 7.25 = 8.25, so the written operand takes part in the
    // calculation and is not merely echoed by the getter.
    sum->Send(1, 1.0f);
    EXPECT_FLOAT_EQ(sum->Last(3)->AsFloat(), 8.25f);
}

tv::TypeInfo MixedInfo() {
    // Item is a getter with parameters and gets listed; Reset is a method and does not.
    std::vector<tv::FuncInfo> functions = {
        {.id = 40,
         .name = "Item",
         .doc = "Элемент",
         .kind = tv::InvokeKind::PropertyGet,
         .result = VarType::R4,
         .params = {VarType::I4, VarType::I2}},
        {.id = 41, .name = "Reset", .doc = "", .kind = tv::InvokeKind::Method},
    };
    // LineColor, Color and Count together separate the colour rule: name and integer type must
    // both fit. Peer, Anything and Hidden are there to be left out of the list.
    std::vector<tv::VarInfo> variables = {
        Var(1, "LineColor", VarType::I4, "Цвет линии"),
        Var(2, "Color", VarType::R8),
        Var(3, "Peer", VarType::Dispatch),
        Var(4, "Anything", VarType::Variant),
        Var(5, "Big", VarType::I8),
        Var(6, "Count", VarType::I4, "Число точек"),
        Var(7, "Shown", VarType::Bool),
        Var(8, "Ratio", VarType::R4),
        Var(9, "ScriptText", VarType::BStr),
        Var(224, "Hidden", VarType::Bool),
        Var(236, "Width", VarType::UI4),
        Var(238, "Left", VarType::UI4),
        Var(239, "Top", VarType::UI4),
    };
    return tv::TypeInfo(std::move(functions), std::move(variables));
}

TEST(PropertySet, TypesPropertiesByVariantTypeAndListsAccessorsFirst) {
    FakeComponent component(MixedInfo());
    // Larger than the greatest unsigned 32-bit number, 4294967295, so a value cut to 32 bits on
    // the way would show in the text.
    component.values[5] = tv::Variant(std::int64_t{5'000'000'000});
    component.values[1] = tv::Variant(std::int32_t{0x00FF00});
    tv::CCommon model;
    const int index = AddInstance(model, component.Handle(), true);
    model.selectedComponents = {index};
    tv::ComponentPropertySet set(model);
    set.ReadFromComponent(index, component.Handle(), QStringLiteral("JOV.Test.1"), tv::PropertyScope::BySelection);

    // The accessor comes first, then the variables in their declared order. The numeric positions
    // used below follow from this list: 0 is Item, 3 is Big and 5 is Shown.
    EXPECT_EQ(Names(set), QStringList({"Item", "LineColor", "Color", "Big", "Count", "Shown", "Ratio", "ScriptText",
                                       "Width", "Left", "Top"}));
    // The signature is put together from the variant types: R4 gives float, I4 gives long and I2
    // gives short. The description follows on its own line.
    EXPECT_EQ(set.Properties()[0].description, QStringLiteral("float Item(long, short)\nЭлемент"));
    EXPECT_EQ(set.Properties()[0].typeName, QString());
    // A 32-bit integer with Color in its name is shown as a colour. Color itself is an R8 and
    // stays a double, and Count is an I4 without the word and stays a long.
    EXPECT_EQ(Find(set, "LineColor")->typeName, QStringLiteral("OLE_COLOR"));
    EXPECT_EQ(Find(set, "LineColor")->longValue, 0x00FF00);
    EXPECT_EQ(Find(set, "Color")->typeName, QStringLiteral("double"));
    EXPECT_EQ(Find(set, "Count")->typeName, QStringLiteral("long"));
    EXPECT_EQ(set.ValueText(3), QStringLiteral("5000000000"));
    EXPECT_EQ(set.ValueText(5), QStringLiteral("false"));  // a failed read keeps the descriptor at zero
    EXPECT_EQ(set.ValueText(0), QString());
    // Position 99 is past the eleven descriptors and gives an empty text instead of reading
    // outside the list.
    EXPECT_EQ(set.ValueText(99), QString());
}

// Separates two kinds of absent window: a null handle leaves the set as it was, while a handle
// whose window is gone empties it.
TEST(PropertySet, ReadsNothingWithoutAnInterfaceAndKeepsTheListForANullWindow) {
    FakeComponent component(MixedInfo());
    tv::CCommon model;
    tv::ComponentPropertySet set(model);
    // Index -1 stands for no record in the table; the type information is still read through the
    // window.
    set.ReadFromComponent(-1, component.Handle(), QStringLiteral("A"));
    ASSERT_FALSE(set.Properties().empty());
    // The program id must stay with the old list too, otherwise the set would describe A's
    // properties under B's name.
    set.ReadFromComponent(-1, 0, QStringLiteral("B"));
    EXPECT_FALSE(set.Properties().empty());
    EXPECT_EQ(set.ProgId(), QStringLiteral("A"));

    tv::WindowHandle dead = 0;
    {
        // The inner scope destroys this component, which leaves a handle that is not zero but has
        // no window behind it.
        FakeComponent gone(MixedInfo());
        dead = gone.Handle();
    }
    set.ReadFromComponent(-1, dead, QStringLiteral("C"));
    EXPECT_TRUE(set.Properties().empty());

    // Here the interface does answer, but neither the function nor the dispatch variable yields a
    // descriptor, so the list from before must not linger.
    FakeComponent onlyMethods(tv::TypeInfo({{.id = 1, .name = "Run"}}, {Var(2, "Peer", VarType::Dispatch)}));
    set.ReadFromComponent(-1, onlyMethods.Handle(), QStringLiteral("D"));
    EXPECT_TRUE(set.Properties().empty());
}

// Both records share one window and differ in the operator view flag alone, so the differences
// seen below come from that flag.
TEST(PropertySet, ASchemeBlocksGeometryIsTheHostsAndMovesWithoutCallingTheComponent) {
    FakeComponent component(MixedInfo());
    // Deliberately unlike the 62 of the record's block, so the number shows whether the component
    // or the host supplied the width.
    component.values[236] = tv::Variant(std::uint32_t{300});
    tv::CCommon model;
    const int scheme = AddInstance(model, component.Handle(), false);
    const int operatorView = AddInstance(model, component.Handle(), true);
    tv::ComponentPropertySet set(model);

    model.selectedComponents = {operatorView};
    set.ReadFromComponent(operatorView, component.Handle(), {}, tv::PropertyScope::BySelection);
    EXPECT_EQ(Find(set, "Width")->dwordValue, 300u);

    model.selectedComponents = {scheme};
    set.ReadFromComponent(scheme, component.Handle(), {}, tv::PropertyScope::BySelection);
    // The host's width is 162 - 100 = 62 and sits in the signed field, while the component's own
    // width above came in the unsigned one. Code that reads a geometry descriptor has to take the
    // field that belongs to its source.
    EXPECT_EQ(Find(set, "Width")->longValue, 62);
    EXPECT_EQ(Find(set, "Width")->dwordValue, 0u);
    EXPECT_EQ(Find(set, "Top")->longValue, 20);

    EXPECT_TRUE(set.ApplyValue(*Find(set, "Left"), tv::Variant(std::int32_t{500})));
    // Setting Left moves the block without resizing it: the right edge becomes 500 + 62 = 562, and
    // top and bottom stay.
    EXPECT_EQ(model.Component(scheme).blockRect, (tv::Rect{500, 20, 562, 70}));
    EXPECT_EQ(model.Component(scheme).instanceRect, (tv::Rect{500, 20, 562, 70}));
    // The component does have a Left of its own, id 238, yet it is not written for a scheme block.
    EXPECT_EQ(component.puts, 0);
}

// Covers two places where a write can fail, the conversion of the value and the component itself,
// and checks what the user is told in both.
TEST(PropertySet, AFailedWriteTellsTheUserWithTheNameAndDescriptionExceptForBooleans) {
    // Has to exist before the first failing write, because the messages are counted from there on.
    tvtest::RecordingQuestions questions;
    FakeComponent component(MixedInfo());
    component.values[6] = tv::Variant(std::int32_t{12});
    // Ids 8 and 7 are Ratio and Shown.
    component.refused = {8, 7};
    tv::CCommon model;
    const int index = AddInstance(model, component.Handle(), true);
    tv::ComponentPropertySet set(model);
    set.ReadFromComponent(index, component.Handle(), {});
    auto& list = set.Properties();
    // Dereferences the search result directly, so it may be called just with names that MixedInfo
    // lists.
    auto at = [&](const char* name) -> tv::PropertyDescriptor& {
        return *std::find_if(list.begin(), list.end(), [&](auto& d) { return d.name == QLatin1String(name); });
    };

    // The word is not a number, so the write ends at the conversion: the component is not called
    // and the descriptor keeps the 12 it read.
    EXPECT_FALSE(set.ApplyValue(at("Count"), tv::Variant(QStringLiteral("двенадцать"))));
    ASSERT_EQ(questions.messages.size(), 1u);
    EXPECT_EQ(questions.messages[0], QStringLiteral("Свойство не поддерживается: \n\tCount\n\tЧисло точек"));
    EXPECT_EQ(at("Count").longValue, 12);
    EXPECT_EQ(component.puts, 0);

    EXPECT_FALSE(set.ApplyValue(at("Ratio"), tv::Variant(1.5)));  // the component refuses it
    EXPECT_EQ(questions.messages.size(), 2u);
    // Refused by the component just as Ratio was, but the message count stays at 2 because the
    // property is a boolean.
    EXPECT_FALSE(set.ApplyValue(at("Shown"), tv::Variant(true)));
    EXPECT_EQ(questions.messages.size(), 2u);

    // Texts that no grid item holds are neither stored nor written.
    EXPECT_TRUE(set.ApplyValue(at("ScriptText"), tv::Variant(QStringLiteral("x = 1"))));
    EXPECT_EQ(at("ScriptText").textValue, QString());
    // The count is still zero after the refusals of Ratio and Shown, so it stands for accepted
    // writes.
    EXPECT_EQ(component.puts, 0);

    // The text is converted at the full 64-bit width; 5000000000 would not fit a long.
    EXPECT_TRUE(set.ApplyValue(at("Big"), tv::Variant(QStringLiteral("5000000000"))));
    EXPECT_EQ(component.values[5], tv::Variant(std::int64_t{5'000'000'000}));
}

// Groups and pages have no component window, so their descriptors are built from the model's
// records.
TEST(PropertySet, DescribesGroupElementsAndPages) {
    tv::CCommon model;
    tv::CompRecord group;
    group.progId = QStringLiteral("GroupBox");
    group.caption = QStringLiteral("Насосы");
    group.color = 0x112233;
    const int index = model.AddComponent(std::move(group));
    tv::PageRecord page;
    page.name = QStringLiteral("Страница  1");
    page.backColor = 0xFFFFFF;
    page.coordinateGrid = true;
    model.Pages().push_back(page);

    tv::ComponentPropertySet set(model);
    EXPECT_EQ(set.ReadGroupBox(index), 1);
    EXPECT_EQ(Names(set), QStringList({"GroupName", "GroupColor"}));
    EXPECT_EQ(set.ProgId(), QStringLiteral("GroupBox"));
    EXPECT_EQ(set.ReadGroupBox(5), 1);  // outside the table: unchanged
    EXPECT_EQ(set.Properties().size(), 2u);

    set.ReadPageProperties(0);
    EXPECT_EQ(Names(set), QStringList({"Name", "Back color", "Grid color", "Visible grid", "Visible on start"}));
    EXPECT_EQ(set.Properties()[1].typeName, QStringLiteral("OLE_COLOR"));
    // Position 3 is the visible grid, which takes its value from the page's coordinateGrid flag.
    EXPECT_EQ(set.ValueText(3), QStringLiteral("true"));
    // A page has no program id, so the GroupBox left by the earlier read has to be cleared.
    EXPECT_EQ(set.ProgId(), QString());
    // The model has one page, so index 1 is outside and the five descriptors stay.
    set.ReadPageProperties(1);
    EXPECT_EQ(set.Properties().size(), 5u);
}

// A request carries the component's identifier, the property id and then the value to put, or a
// reference that receives the answer.
TEST(PropertyRequests, SetAndGetPropertiesOfTheNamedComponentAndIgnoreAnythingElse) {
    FakeComponent component(MixedInfo());
    // Has a live window and the same properties but no record in the model. Its 99 would turn up
    // in the answer if windows were reached without asking the model.
    FakeComponent stranger(MixedInfo());
    stranger.values[6] = tv::Variant(std::int32_t{99});
    tv::CCommon model;
    AddInstance(model, component.Handle(), true);
    const auto target = static_cast<std::int32_t>(component.Handle());

    std::vector<tv::Variant> put = {target, std::int32_t{6}, std::int32_t{41}};
    EXPECT_EQ(tv::HandlePropertyRequest(model, 126, put), 0);  // the index of the component set
    EXPECT_EQ(component.values[6], tv::Variant(std::int32_t{41}));

    // Starts at a value other than 41, so the check below proves that the answer was really
    // written.
    tv::Variant answer(std::int32_t{-1});
    std::vector<tv::Variant> get = {target, std::int32_t{6}, tv::Variant::Ref(answer)};
    // The result is -1 even though the read succeeds; the value comes back through the reference,
    // so the return value says nothing about success.
    EXPECT_EQ(tv::HandlePropertyRequest(model, 142, get), -1);
    EXPECT_EQ(answer, tv::Variant(std::int32_t{41}));

    // Texts have their own pair of requests, 128 to put and 144 to get, beside 126 and 142 for the
    // integer.
    tv::Variant text;
    std::vector<tv::Variant> putText = {target, std::int32_t{9}, QString()};
    tv::HandlePropertyRequest(model, 128, putText);
    std::vector<tv::Variant> getText = {target, std::int32_t{9}, tv::Variant::Ref(text)};
    tv::HandlePropertyRequest(model, 144, getText);
    EXPECT_EQ(text, tv::Variant(QString()));

    // A window that is no component, a missing property and a dead window leave the requester's value alone.
    tv::Variant kept(std::int32_t{7});
    // The target is asked for id 77, which it lacks; the other two are asked for the existing id
    // 6, so there it is the window that makes the request fail.
    for (std::int32_t window : {static_cast<std::int32_t>(stranger.Handle()), target, 0}) {
        std::vector<tv::Variant> args = {window, std::int32_t{window == target ? 77 : 6}, tv::Variant::Ref(kept)};
        tv::HandlePropertyRequest(model, 142, args);
        EXPECT_EQ(kept, tv::Variant(std::int32_t{7}));
    }
    // The arguments would be valid for request 126, so it is the unknown number alone that keeps
    // the 41 in place.
    EXPECT_EQ(tv::HandlePropertyRequest(model, 129, put), -1);
    EXPECT_EQ(component.values[6], tv::Variant(std::int32_t{41}));
}

}  // namespace
