// The property managers on the rig, managing a real gauge and slider: the pins offered from the managed component's
// type information, and the set requests that values on them make, one for each linked instance.
#include "tests/support/rig.h"

#include "platform/automation/library.h"
#include "platform/automation/registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace services_test {
namespace {

namespace event = jov::event;
using jov::PinType;

// A managed component whose type information is written by hand, with types that no member table gives: a long and a
// text between a date, an interface and a variant, and a base property.
class TypedFixture final : public tv::Control {
public:
    // The host hands the manager this interface of the managed component.
    static void Describe(tv::Members<TypedFixture>& m) {
        m.Property(jov::dispid::kMeDispatch, "MeDispatch", "", &TypedFixture::Me, nullptr);
    }
    tv::DispatchRef Me() { return Self(); }
    const tv::TypeInfo& GetTypeInfo() const override {
        static const tv::TypeInfo info(
            {}, {
                    {.id = 1, .name = u"Level"_qs, .doc = u"Уровень"_qs, .type = tv::VarType::I4},
                    {.id = 2, .name = u"Started"_qs, .doc = u"Начало"_qs, .type = tv::VarType{7}},
                    {.id = 3, .name = u"Peer"_qs, .doc = u"Сосед"_qs, .type = tv::VarType::Dispatch},
                    {.id = 4, .name = u"Name"_qs, .doc = u"Имя"_qs, .type = tv::VarType::BStr},
                    {.id = 5, .name = u"Any"_qs, .doc = u"Что угодно"_qs, .type = tv::VarType::Variant},
                    {.id = 206, .name = u"Base"_qs, .doc = u"Базовое"_qs, .type = tv::VarType::I4},
                });
        return info;
    }
};

class PropertyManagerTest : public ::testing::Test {
protected:
    static std::int32_t ManagerPinOf(const rig::Instance& c) {
        for (const rig::PublishedPin& pin : c.Pins())
            if (pin.type == PinType::IN_MANAGE) return pin.number;
        ADD_FAILURE() << "no property-manager pin";
        return 0;
    }
    // The pin of the manager that carries the named property.
    static std::int32_t PinNamed(const rig::Instance& manager, const QString& name) {
        for (const rig::PublishedPin& pin : manager.Pins())
            if (pin.shortName == name) return pin.number;
        ADD_FAILURE() << "no pin " << name.toStdString();
        return 0;
    }
    // The property pins as the host knows them now: a gone pin's record has no type.
    static std::int32_t Offered(const rig::Instance& manager) {
        return static_cast<std::int32_t>(std::ranges::count_if(
            manager.Pins(), [](const rig::PublishedPin& p) { return p.number >= 2 && p.type != PinType{}; }));
    }
    static std::int32_t Window(const tv::Control* c) { return static_cast<std::int32_t>(c->Handle()); }

    void Manage(rig::Instance& manager, rig::Instance& managed) {
        Watch(managed);
        rig_.Connect(manager, 1, managed, ManagerPinOf(managed));
    }
    // Requests to the instances of `managed` count from now on.
    void Watch(const rig::Instance& managed) {
        managedWindows_.push_back(Window(&managed.Scheme()));
        if (managed.Operator() != nullptr) managedWindows_.push_back(Window(managed.Operator()));
    }

    // The set requests fired so far, of any of the four kinds, to the instances of managed components (the rig's
    // own peer on the first pin is one more link end, and gets them too).
    std::vector<const rig::Event*> Requests(const rig::Instance& manager) const {
        std::vector<const rig::Event*> all;
        for (const rig::Event& e : manager.Events())
            if (e.id >= event::kSetCompPropertyBool && e.id <= event::kSetCompPropertyBstr && !e.args.empty() &&
                std::ranges::find(managedWindows_, e.args[0].ToInt32().value_or(0)) != managedWindows_.end())
                all.push_back(&e);
        return all;
    }

    // The published records of pins gone (empty names, type 0), by number.
    static std::vector<std::int32_t> GonePins(const rig::Instance& manager) {
        std::vector<std::int32_t> gone;
        for (const rig::Event& e : manager.Events())
            if (e.id == event::kContactPinInformation && e.args.size() == 11 && e.args[2].ToText() == QString() &&
                e.args[7].ToInt32() == 0)
                gone.push_back(*e.args[1].ToInt32());
        return gone;
    }

    rig::Rig rig_;
    std::vector<std::int32_t> managedWindows_;
};

TEST_F(PropertyManagerTest, OffersAPinForEachPropertyOfTheGaugeWithItsTypeAndDescription) {
    rig::Instance& manager = rig_.Make(u"JOV.PropertyManager.1");
    ASSERT_EQ(manager.Pins().size(), 1u);
    EXPECT_EQ(manager.Pins()[0].type, PinType::OUT_MANAGE);
    EXPECT_EQ(manager.Pins()[0].side, jov::PinSide::Top);
    EXPECT_EQ(manager.Pins()[0].description, u"Контакт соединения с управляемым компонентом"_qs);

    rig::Instance& gauge = rig_.Make(u"JOV.JovGaugeCtrl.1");
    Manage(manager, gauge);
    const auto& pins = manager.Pins();
    ASSERT_GT(pins.size(), 5u);
    struct Expected {
        const char16_t* name;
        PinType type;
        const char16_t* description;
    };
    // A float, a text whose documentation has a colon, a boolean, and a long named as a colour.
    const Expected expected[] = {
        {u"CurrentValue", PinType::IN_SIGNAL, u"Показание"},
        {u"Style", PinType::IN_STRING, u"Вид"},
        {u"DrawBorder", PinType::IN_BOOL, u"Рисовать кайму"},
        {u"BorderColor", PinType::IN_SIGNAL, u"Цвет каймы"},
    };
    const auto n = static_cast<float>(pins.size() - 1);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const rig::PublishedPin& pin = pins[i + 1];
        EXPECT_EQ(pin.number, static_cast<std::int32_t>(i + 2));
        EXPECT_EQ(pin.shortName, QString::fromUtf16(expected[i].name));
        EXPECT_EQ(pin.type, expected[i].type) << pin.shortName.toStdString();
        EXPECT_EQ(pin.description, QString::fromUtf16(expected[i].description));
        EXPECT_EQ(pin.side, jov::PinSide::Left);
        EXPECT_FLOAT_EQ(pin.y, static_cast<float>(i + 1) / (n + 1));
    }
    // The base's own properties are not offered.
    for (const rig::PublishedPin& pin : pins)
        EXPECT_NE(pin.shortName, u"Caption"_qs);
    EXPECT_EQ(manager.Get(u"Height")->ToInt32(), 50 + 14 * static_cast<std::int32_t>(n));
}

TEST_F(PropertyManagerTest, DatesInterfacesAndVariantsGetNoPin) {
    tv::ControlFactory<TypedFixture> factory("Test.TypedFixture.1", "");
    tv::classes::RegisterFactory(&factory);
    rig::Instance& manager = rig_.Make(u"JOV.PropertyManager.1");
    rig::Instance& managed = rig_.Make(u"Test.TypedFixture.1");
    rig_.Connect(manager, 1, managed, 1);
    std::vector<std::tuple<std::int32_t, QString, PinType>> offered;
    for (const rig::PublishedPin& pin : manager.Pins())
        if (pin.number >= 2) offered.emplace_back(pin.number, pin.shortName, pin.type);
    EXPECT_EQ(offered, (std::vector<std::tuple<std::int32_t, QString, PinType>>{{2, u"Level"_qs, PinType::IN_SIGNAL},
                                                                                {3, u"Name"_qs, PinType::IN_STRING}}));
    EXPECT_EQ(manager.Get(u"Height")->ToInt32(), 50 + 14 * 2);
    rig_.Destroy(&managed);
    rig_.Destroy(&manager);
    tv::classes::UnregisterFactory(&factory);
}

TEST_F(PropertyManagerTest, ValuesBecomeSetRequestsByTheTypeOfTheProperty) {
    rig::Instance& manager = rig_.Make(u"JOV.PropertyManager.1");
    rig::Instance& gauge = rig_.Make(u"JOV.JovGaugeCtrl.1");
    Manage(manager, gauge);
    const std::int32_t value = PinNamed(manager, u"CurrentValue"_qs);
    const std::int32_t style = PinNamed(manager, u"Style"_qs);
    const std::int32_t border = PinNamed(manager, u"DrawBorder"_qs);
    const std::int32_t colour = PinNamed(manager, u"BorderColor"_qs);
    const std::int32_t target = Window(&gauge.Scheme());

    struct Case {
        std::int32_t pin;
        std::uint32_t bits;
        std::int32_t kind;
        tv::DispId request;  // 0: none
        tv::Variant value;
    };
    const auto bitsOf = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    const Case cases[] = {
        {colour, bitsOf(2.9f), 1, event::kSetCompPropertyFloat, 2.0f},
        {colour, bitsOf(-2.9f), 1, event::kSetCompPropertyFloat, -2.0f},
        {colour, 0x00FF00, 0, event::kSetCompPropertyLong, std::int32_t{0x00FF00}},
        {colour, 5, 7, 0, {}},
        {value, 3, 0, event::kSetCompPropertyFloat, 3.0f},
        {value, bitsOf(0.25f), 1, event::kSetCompPropertyFloat, 0.25f},
        {value, bitsOf(0.25f), 8, 0, {}},
        {border, 5, 0, event::kSetCompPropertyBool, tv::VBool(true)},
        {border, 0, 0, event::kSetCompPropertyBool, tv::VBool(false)},
        {border, bitsOf(1.0f), 1, 0, {}},
        {style, 1, 0, 0, {}},  // texts come only as texts
        {1, 1, 0, 0, {}},
        {static_cast<std::int32_t>(manager.Pins().size()) + 1, 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const std::size_t before = Requests(manager).size();
        manager.SendBits(c.pin, c.bits, c.kind);
        const auto requests = Requests(manager);
        if (c.request == 0) {
            EXPECT_EQ(requests.size(), before) << "pin " << c.pin << " kind " << c.kind;
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1) << "pin " << c.pin << " kind " << c.kind;
        const rig::Event& e = *requests.back();
        EXPECT_EQ(e.id, c.request) << "pin " << c.pin;
        ASSERT_EQ(e.args.size(), 3u);
        EXPECT_EQ(e.args[0].ToInt32(), target);
        EXPECT_EQ(e.args[1].ToInt32(), gauge.Scheme().GetIdOfName(manager.Pins()[c.pin - 1].shortName));
        EXPECT_EQ(e.args[2].Type(), c.value.Type()) << "pin " << c.pin;
        EXPECT_EQ(e.args[2].ToFloat(), c.value.ToFloat()) << "pin " << c.pin;
    }
    manager.SendText(style, u"Плоский"_qs);
    ASSERT_EQ(Requests(manager).back()->id, event::kSetCompPropertyBstr);
    EXPECT_EQ(Requests(manager).back()->args[2].ToText(), u"Плоский"_qs);
    manager.SendText(value, u"1"_qs);  // a text on a number's pin sets nothing
    EXPECT_EQ(Requests(manager).back()->id, event::kSetCompPropertyBstr);
}

TEST_F(PropertyManagerTest, ATwinPairGetsOneRequestPerInstance) {
    rig::Instance& manager = rig_.Make(u"JOV.PropertyManager.1");
    rig::Instance& gauge = rig_.Make(u"JOV.JovGaugeCtrl.1", true);
    Manage(manager, gauge);
    manager.Send(PinNamed(manager, u"CurrentValue"_qs), 7.5f);
    const auto requests = Requests(manager);
    ASSERT_EQ(requests.size(), 2u);
    std::vector<std::int32_t> targets = {*requests[0]->args[0].ToInt32(), *requests[1]->args[0].ToInt32()};
    std::vector<std::int32_t> windows = {Window(&gauge.Scheme()), Window(gauge.Operator())};
    std::ranges::sort(targets);
    std::ranges::sort(windows);
    EXPECT_EQ(targets, windows);
}

TEST_F(PropertyManagerTest, RelinkingToFewerPropertiesTellsTheHostWhichPinsAreGone) {
    rig::Instance& manager = rig_.Make(u"JOV.PropertyManager.1");
    rig::Instance& gauge = rig_.Make(u"JOV.JovGaugeCtrl.1");
    rig::Instance& slider = rig_.Make(u"JOV.HorSliderCtrl.1");
    Manage(manager, gauge);
    const std::int32_t withGauge = Offered(manager);
    manager.Unlink(1);  // the rig's own peer, which would keep the list
    rig_.Disconnect(manager, 1, gauge, ManagerPinOf(gauge));
    EXPECT_EQ(Offered(manager), 0);  // no link left: only the first pin
    std::vector<std::int32_t> gone = GonePins(manager);
    ASSERT_EQ(gone.size(), static_cast<std::size_t>(withGauge));
    EXPECT_EQ(gone.front(), 2);
    EXPECT_EQ(gone.back(), withGauge + 1);

    Manage(manager, slider);
    const std::int32_t withSlider = Offered(manager);
    ASSERT_GT(withSlider, 0);
    EXPECT_LT(withSlider, withGauge);
    Manage(manager, gauge);
    Manage(manager, slider);  // back to fewer: the pins above the slider's are gone again
    gone = GonePins(manager);
    EXPECT_EQ(gone.back(), withGauge + 1);
    EXPECT_EQ(gone[gone.size() - static_cast<std::size_t>(withGauge - withSlider)], withSlider + 2);
    EXPECT_EQ(manager.Get(u"Height")->ToInt32(), 50 + 14 * withSlider);
    // The slider's float, long and colour properties all have pins; its text ones too.
    EXPECT_EQ(manager.Pins()[PinNamed(manager, u"CurrentValue"_qs) - 1].type, PinType::IN_SIGNAL);
    EXPECT_EQ(manager.Pins()[PinNamed(manager, u"TextColor"_qs) - 1].type, PinType::IN_SIGNAL);
    EXPECT_EQ(manager.Pins()[PinNamed(manager, u"CursorForm"_qs) - 1].type, PinType::IN_STRING);
}

TEST_F(PropertyManagerTest, ReadsTheLastLinkedComponent) {
    rig::Instance& manager = rig_.Make(u"JOV.PropertyManager.1");
    rig::Instance& gauge = rig_.Make(u"JOV.JovGaugeCtrl.1");
    rig::Instance& slider = rig_.Make(u"JOV.HorSliderCtrl.1");
    Manage(manager, slider);
    const std::size_t withSlider = manager.Pins().size();
    Manage(manager, gauge);
    const std::size_t withGauge = manager.Pins().size();
    EXPECT_GT(withGauge, withSlider);
    const std::vector<std::int32_t> gone = GonePins(manager);
    EXPECT_TRUE(gone.empty());
    // A value goes to every managed component alike.
    manager.Send(2, 1.0f);
    EXPECT_EQ(Requests(manager).size(), 2u);
}

// The standard manager: base properties of the managed component, only while the project runs.
TEST_F(PropertyManagerTest, StandardManagerMovesSizesAndShowsWhileRunning) {
    rig::Instance& manager = rig_.Make(u"JOV.StdPropertyManager.1");
    ASSERT_EQ(manager.Pins().size(), 6u);
    EXPECT_EQ(manager.Pins()[1].shortName, u"Left"_qs);
    EXPECT_EQ(manager.Pins()[5].type, PinType::IN_BOOL);
    EXPECT_FLOAT_EQ(manager.Pins()[5].y, 5.0f / 6);
    rig::Instance& gauge = rig_.Make(u"JOV.JovGaugeCtrl.1", true);
    Watch(gauge);

    manager.Send(2, 120.7f);  // not linked and not running: nothing
    rig_.Run(true);
    manager.Send(2, 120.7f);  // still not linked
    EXPECT_TRUE(Requests(manager).empty());
    Manage(manager, gauge);
    rig_.Run(false);
    manager.Send(2, 50.0f);  // stopped: dropped, also later
    rig_.Run(true);
    EXPECT_TRUE(Requests(manager).empty());

    struct Case {
        std::int32_t pin;
        std::uint32_t bits;
        std::int32_t kind;
        tv::DispId request, member;
        std::int32_t value;
    };
    const auto bitsOf = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    const Case cases[] = {
        {2, bitsOf(120.7f), 1, event::kSetCompPropertyLong, jov::dispid::kLeft, 120},
        {2, bitsOf(-0.5f), 1, event::kSetCompPropertyLong, jov::dispid::kLeft, 0},
        {3, bitsOf(33.9f), 0, event::kSetCompPropertyLong, jov::dispid::kTop, 33},  // the kind is not looked at
        {4, bitsOf(200.0f), 1, event::kSetCompPropertyLong, jov::dispid::kWidth, 200},
        {5, bitsOf(std::numeric_limits<float>::quiet_NaN()), 1, event::kSetCompPropertyLong, jov::dispid::kHeight,
         std::numeric_limits<std::int32_t>::min()},
        {6, 1, 0, event::kSetCompPropertyBool, jov::dispid::kIsVisibleAtRunTime, -1},
        {6, bitsOf(1.0f), 1, event::kSetCompPropertyBool, jov::dispid::kIsVisibleAtRunTime, 0},
    };
    for (const Case& c : cases) {
        const std::size_t before = Requests(manager).size();
        manager.SendBits(c.pin, c.bits, c.kind);
        const auto requests = Requests(manager);
        ASSERT_EQ(requests.size(), before + 2) << "pin " << c.pin;  // scheme instance and operator twin
        for (const rig::Event* e : {requests[before], requests[before + 1]}) {
            EXPECT_EQ(e->id, c.request);
            EXPECT_EQ(e->args[1].ToInt32(), c.member);
            EXPECT_EQ(e->args[2].ToInt32(), c.value) << "pin " << c.pin;
        }
    }
    manager.Send(1, 1.0f);
    manager.Send(7, 1.0f);
    EXPECT_EQ(Requests(manager).size(), std::size(cases) * 2);
}

}  // namespace
}  // namespace services_test
