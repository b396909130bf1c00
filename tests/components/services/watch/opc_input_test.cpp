// The OPC input on the rig: what its inputs hand to the host by event 130, what the host's values make of its
// outputs, and the program's OPC client collecting it, delivering the simulated server's values and writing what it
// fires into writable tags.
#include "base/contract.h"
#include "host/opc/opc_client.h"
#include "platform/opc/simulated_server.h"
#include "platform/window/post.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace services_test {
namespace {

// Data crosses the component in two directions. What is sent to its input pins is held and leaves
// as an event with five arguments, while what the host sets, by method 15 or by the SetTagValue
// and SetTagQuality properties, leaves through the output pins. The first fixture tests each
// direction alone. The second puts a real client and a simulated network behind the component: the
// test forwards the events to the client by hand and moves time on in steps, so inputs must be
// created before the client is started.
constexpr char kOpcInput[] = "JOV.OPCInput.1";
// Numbered from 1, so kQuality is 2 and is found at pins[1]. The fifth published pin, IN_MANAGE,
// has no name here.
enum Pin { kTag = 1, kQuality, kOutput, kOutputQuality };

class OpcInputTest : public ::testing::Test {
protected:
    // Sets the three names that each event carries; the client tests replace the tag afterwards
    // through Input.
    rig::Instance& Make() {
        rig::Instance& c = rig_.Make(QString::fromLatin1(kOpcInput));
        c.Set(u"CurrTag", QStringLiteral("Setpoints.Count"));
        c.Set(u"CurrSrv", QStringLiteral("Talvane.OpcSimulation.1"));
        c.Set(u"CurrHost", QStringLiteral("localhost"));
        return c;
    }
    // Hands over value and quality in one call, the value by reference to this function's own
    // parameter, which lives until the call returns. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    static void SetComplex(rig::Instance& c, tv::Variant value, std::uint8_t quality) {
        tv::Variant result;
        ASSERT_TRUE(tv::Succeeded(
            c.Invoke(15, tv::InvokeKind::Method, {tv::Variant::Ref(value), tv::Variant(quality)}, &result)));
    }
    // The value and the quality of the last event 130, with the three names it carried.
    static const rig::Event* LastWrite(rig::Instance& c) {
        // The list is a local copy, but its elements are pointers to the events, so the returned
        // one does not die with it. The result is null when no event has been fired; tests call
        // this again after each send to get the newest.
        const auto events = c.EventsOf(jov::event::kInputDataChanged);
        return events.empty() ? nullptr : events.back();
    }
    rig::Rig rig_;
};

TEST_F(OpcInputTest, PinsAndPlace) {
    rig::Instance& c = rig_.Make(QString::fromLatin1(kOpcInput));
    const std::vector<rig::PublishedPin>& pins = c.Pins();
    ASSERT_EQ(pins.size(), 5u);
    const jov::PinType types[] = {jov::PinType::IN_ALL, jov::PinType::IN_BOOL, jov::PinType::OUT_ALL,
                                  jov::PinType::OUT_BOOL, jov::PinType::IN_MANAGE};
    // The size check above ends the test on a mismatch, which keeps this loop inside the five
    // expected types.
    for (std::size_t i = 0; i < pins.size(); ++i)
        EXPECT_EQ(pins[i].type, types[i]) << i;
    EXPECT_EQ(pins[0].shortName, u"Тег"_qs);
    EXPECT_EQ(pins[3].description, u"Метка качества выходных данных"_qs);
    EXPECT_FLOAT_EQ(pins[1].y, 2.0f / 3);
    // This starting quality is what an event carries when a number arrives before any quality.
    EXPECT_EQ(c.Get(u"SetTagQuality")->ToInt32(), 64);
}

// The event carries the held value, the quality in force and the names as typed; a quality before any value
// carries an empty value, and a number before any quality the first quality, 64.
TEST_F(OpcInputTest, InputsAskTheHostToWriteTheHeldValueWithItsQuality) {
    rig::Instance& c = Make();
    // The quality pin works as a yes or no: a non-zero number such as 5 becomes 192, and 0 becomes
    // 0.
    c.SendInt(kQuality, 5);
    const rig::Event* e = LastWrite(c);
    ASSERT_NE(e, nullptr);
    // The arguments are, in order, value, quality, server, tag and host.
    EXPECT_TRUE(e->args[0].IsEmpty());
    EXPECT_EQ(e->args[1], tv::Variant(std::uint8_t{192}));
    EXPECT_EQ(e->args[2].ToText(), u"Talvane.OpcSimulation.1"_qs);
    EXPECT_EQ(e->args[3].ToText(), u"Setpoints.Count"_qs);
    EXPECT_EQ(e->args[4].ToText(), u"localhost"_qs);

    // A second component is needed because the first one already has a quality in force.
    rig::Instance& fresh = Make();
    fresh.Send(kTag, 2.5f);
    ASSERT_NE(LastWrite(fresh), nullptr);
    EXPECT_EQ(LastWrite(fresh)->args[0], tv::Variant(2.5f));
    EXPECT_EQ(LastWrite(fresh)->args[1], tv::Variant(std::uint8_t{64}));

    fresh.SendInt(kTag, -7);
    EXPECT_EQ(LastWrite(fresh)->args[0], tv::Variant(std::int32_t{-7}));
    // Kind 15 marks a double of bad quality, yet the number is still taken and held.
    fresh.SendDouble(kTag, 1e10, 15);
    EXPECT_EQ(LastWrite(fresh)->args[0], tv::Variant(1e10));
    // NaN is not equal to zero, so it counts as a non-zero quality and gives 192.
    fresh.SendDouble(kQuality, std::nan(""));
    EXPECT_EQ(LastWrite(fresh)->args[1], tv::Variant(std::uint8_t{192}));
    fresh.SendDouble(kQuality, 0.0);
    EXPECT_EQ(LastWrite(fresh)->args[1], tv::Variant(std::uint8_t{0}));

    // A text kind among the numbers leaves the held value, and the event still goes.
    const std::size_t before = fresh.EventsOf(jov::event::kInputDataChanged).size();
    // The 3 is marked as text and is not taken, so the event repeats the 1e10 held from before.
    fresh.SendInt(kTag, 3, jov::kind::kText);
    EXPECT_EQ(fresh.EventsOf(jov::event::kInputDataChanged).size(), before + 1);
    EXPECT_EQ(LastWrite(fresh)->args[0], tv::Variant(1e10));
}

TEST_F(OpcInputTest, ATextIsHeldWithoutAnEventAndTheNextQualityCarriesIt) {
    rig::Instance& c = Make();
    c.SendText(kTag, u"насос 2"_qs);
    EXPECT_TRUE(c.EventsOf(jov::event::kInputDataChanged).empty());
    EXPECT_EQ(c.Get(u"SetTagValue")->ToText(), u"насос 2"_qs);
    // The quality is what fires the event, and it carries the text held since the earlier send.
    c.SendInt(kQuality, 0);
    ASSERT_NE(LastWrite(c), nullptr);
    EXPECT_EQ(LastWrite(c)->args[0], tv::Variant(u"насос 2"_qs));
    EXPECT_EQ(LastWrite(c)->args[1], tv::Variant(std::uint8_t{0}));
}

// What the host delivers goes out by its type; the quality class turns float kinds into 7 (bad) or 8 (uncertain)
// and double kinds into 15 or 16. A type without a row goes out as 0 with the flag off.
TEST_F(OpcInputTest, DeliveredValuesGoOutByTypeWithTheirQuality) {
    // The route decides which field is compared: bits for Value, number for Double. The field that
    // a case does not use is left at 0.
    struct Case {
        const char* what;
        tv::Variant value;
        std::uint8_t quality;
        rig::Sent::Route route;
        std::int32_t kind;
        std::uint32_t bits;
        double number;
        std::int32_t flag;
    };
    using R = rig::Sent::Route;
    // Only the top two bits of the quality select its class: 0xC5 and 0xFF are good like 192, 0x40
    // and 0x80 are uncertain, and 0x3F is bad. Signed integers are sign-extended to 32 bits, so -3
    // goes out as 0xFFFFFFFD, unsigned ones are zero-extended, and true becomes all ones. Integer
    // kinds stay 0 whatever the quality, so for them only the flag tells good from bad. The last
    // four types have no row and give flag 0 even with quality 192.
    const Case cases[] = {
        {"true", tv::Variant(true), 192, R::Value, 0, 0xFFFFFFFFu, 0, 1},
        {"I2", tv::Variant(std::int16_t{-3}), 0xC5, R::Value, 0, static_cast<std::uint32_t>(-3), 0, 1},
        {"UI2", tv::Variant(std::uint16_t{65535}), 192, R::Value, 0, 65535, 0, 1},
        {"UI1", tv::Variant(std::uint8_t{200}), 0, R::Value, 0, 200, 0, 0},
        {"UI4", tv::Variant(std::uint32_t{0x80000001u}), 192, R::Value, 0, 0x80000001u, 0, 1},
        {"I4 uncertain", tv::Variant(std::int32_t{42}), 0x40, R::Value, 0, 42, 0, 0},
        {"R4 good", tv::Variant(1.5f), 0xFF, R::Value, 1, std::bit_cast<std::uint32_t>(1.5f), 0, 1},
        {"R4 uncertain", tv::Variant(1.5f), 0x80, R::Value, 8, std::bit_cast<std::uint32_t>(1.5f), 0, 0},
        {"R4 uncertain", tv::Variant(1.5f), 0x40, R::Value, 8, std::bit_cast<std::uint32_t>(1.5f), 0, 0},
        {"R4 bad", tv::Variant(1.5f), 0x3F, R::Value, 7, std::bit_cast<std::uint32_t>(1.5f), 0, 0},
        {"R8 bad", tv::Variant(-2.25), 0, R::Double, 15, 0, -2.25, 0},
        {"R8 uncertain", tv::Variant(-2.25), 0x80, R::Double, 16, 0, -2.25, 0},
        {"R8 good", tv::Variant(-2.25), 0xC0, R::Double, 14, 0, -2.25, 1},
        {"I8", tv::Variant(std::int64_t{1} << 40), 192, R::Value, 0, 0, 0, 0},
        {"empty", tv::Variant(), 192, R::Value, 0, 0, 0, 0},
        {"INT", tv::Variant::Int(7), 192, R::Value, 0, 0, 0, 0},
        {"UINT", tv::Variant::UInt(7), 192, R::Value, 0, 0, 0, 0},
    };
    // One component serves all the cases, so each delivery must replace the value, kind and flag
    // left by the one before it.
    rig::Instance& c = Make();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetComplex(c, k.value, k.quality);
        const rig::Sent* out = c.Last(kOutput);
        const rig::Sent* flag = c.Last(kOutputQuality);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(out->route, k.route);
        EXPECT_EQ(out->kind, k.kind);
        if (k.route == R::Double)
            EXPECT_EQ(out->value, k.number);
        else
            EXPECT_EQ(out->bits, k.bits);
        EXPECT_EQ(flag->AsInt(), k.flag);
        EXPECT_EQ(flag->kind, jov::kind::kInteger);
        // The property gives back the full quality byte, not just its class: after 0xC5 it reads
        // 197.
        EXPECT_EQ(c.Get(u"SetTagQuality")->ToInt32(), k.quality);
    }
}

TEST_F(OpcInputTest, ADeliveredTextGoesOutAsTypedTextAndLabelAndAQualityAloneRepublishes) {
    rig::Instance& c = Make();
    // Text has no separate kinds for bad or uncertain quality, so here only the flag on the fourth
    // pin says that the quality is bad.
    SetComplex(c, tv::Variant(u"Авария"_qs), 0);
    const rig::Sent* out = c.Last(kOutput);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->route, rig::Sent::Route::Typed);
    EXPECT_EQ(out->typed->kind, jov::kind::kText);
    EXPECT_EQ(*out->typed->Text(), u"Авария"_qs);
    EXPECT_EQ(out->label, u"Авария"_qs);
    EXPECT_EQ(c.Last(kOutputQuality)->AsInt(), 0);

    const std::size_t sent = c.SentOn(kOutput).size();
    // Setting the quality alone sends the held text once more, now with flag 1.
    c.Set(u"SetTagQuality", tv::Variant(std::uint8_t{192}));
    EXPECT_EQ(c.SentOn(kOutput).size(), sent + 1);
    EXPECT_EQ(*c.Last(kOutput)->typed->Text(), u"Авария"_qs);
    EXPECT_EQ(c.Last(kOutputQuality)->AsInt(), 1);
    // Setting the value alone publishes too. With a number the label goes back to the component's
    // help string, so the earlier text does not stay on as a label.
    c.Set(u"SetTagValue", tv::Variant(std::int32_t{12}));
    EXPECT_EQ(c.Last(kOutput)->AsInt(), 12);
    EXPECT_EQ(c.Last(kOutput)->label, c.Get(u"sHelpString")->ToText());

    // A value by reference on SetTagValue is an unlisted type: 0 with flag 0, and nothing of its target is kept.
    {
        // The target lives only inside this block, so the reads and the republishing after it
        // would touch a dead object if the reference had been kept. Method 15 differs: it accepts
        // its value by reference.
        tv::Variant target(std::int32_t{34});
        c.Set(u"SetTagValue", tv::Variant::Ref(target));
    }
    EXPECT_EQ(c.Last(kOutput)->AsInt(), 0);
    EXPECT_EQ(c.Last(kOutput)->kind, jov::kind::kInteger);
    EXPECT_EQ(c.Last(kOutputQuality)->AsInt(), 0);
    EXPECT_EQ(c.Get(u"SetTagValue")->Type(), tv::VarType::Empty);
    c.Set(u"SetTagQuality", tv::Variant(std::uint8_t{192}));
    EXPECT_EQ(c.Last(kOutput)->AsInt(), 0) << "the quality alone publishes the held nothing";
}

TEST_F(OpcInputTest, NamesAndAutoUpdateSurviveAProject) {
    rig::Instance& c = Make();
    // Several tags are one string joined by semicolons and must come back as the same string.
    c.Set(u"CurrTag", QStringLiteral("Setpoints.Count;Setpoints.Level"));
    c.Set(u"AutoUpdate", tv::Variant(true));
    rig::Instance& opened = rig_.SaveAndOpen(c);
    EXPECT_EQ(opened.Get(u"CurrTag")->ToText(), u"Setpoints.Count;Setpoints.Level"_qs);
    EXPECT_EQ(opened.Get(u"CurrSrv")->ToText(), u"Talvane.OpcSimulation.1"_qs);
    EXPECT_EQ(opened.Get(u"CurrHost")->ToText(), u"localhost"_qs);
    EXPECT_EQ(opened.Get(u"AutoUpdate")->ToBool(), true);
}

// The program's client over real OPC inputs: the run collects them, the simulated server's values come out of
// their pins, and what they fire is written into the server's writable tags.
class OpcInputClientTest : public OpcInputTest {
protected:
    // The network is installed before the client is created. The test keeps its own shared pointer
    // to it, so that it can look at tags and writes on the server's side.
    void SetUp() override {
        network_ = std::make_shared<tv::opc::SimulatedNetwork>();
        tv::opc::InstallActivation(network_);
        tv::opc::OpcClient::Environment env;
        env.log = [](std::int32_t, std::uint32_t, const QString&) {};
        // The list is built anew at each call from inputs_, so components added after SetUp are
        // still found. The lambda holds this fixture's address, so the client must not outlive the
        // fixture.
        env.sources = [this] {
            std::vector<tv::Control*> found;
            for (rig::Instance* c : inputs_)
                found.push_back(&c->Scheme());
            return found;
        };
        env.running = [] { return true; };
        // Answers 0 for every host without looking at the name, so no real host is contacted.
        env.reachable = [](const QString&) { return 0; };
        env.reconnectSettle = 0;
        client_ = std::make_unique<tv::opc::OpcClient>(std::move(env));
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the client goes first, while the activation
        // and the network it works with are still there.
        client_.reset();
        tv::opc::InstallActivation(nullptr);
        network_.reset();
    }
    // Only components made here are seen by the client; one made with Make alone would not be
    // collected.
    rig::Instance& Input(const QString& tags) {
        rig::Instance& c = Make();
        c.Set(u"CurrTag", tags);
        inputs_.push_back(&c);
        return c;
    }
    // The design view's part: every event 130 since the last call is handed to the client.
    void ForwardWrites(rig::Instance& c, std::size_t& seen) {
        // The event list holds the whole history, so the caller keeps one counter for each
        // component. After two events the counter is 2, and a second call with nothing new
        // forwards nothing.
        const auto events = c.EventsOf(jov::event::kInputDataChanged);
        for (; seen < events.size(); ++seen) {
            // The event's order is server, tag, host after value and quality, and it is passed on
            // unchanged. The value is dereferenced first in case it is held by reference, and the
            // quality byte is widened to 16 bits.
            const std::vector<tv::Variant>& a = events[seen]->args;
            client_->RegisterOpcItem(a[0].Deref(), static_cast<std::uint16_t>(*a[1].ToInt32()), *a[2].ToText(),
                                     *a[3].ToText(), *a[4].ToText());
        }
    }
    void Step(std::int64_t ms) {
        rig_.Wait(ms);
        // The zero waits add no time; the repeats give a job that queues another job its turn
        // within the same step.
        for (int i = 0; i < 3; ++i)
            rig_.Wait(0);  // the host threads' jobs that the delivered messages gave them
    }
    std::shared_ptr<tv::opc::SimulatedNetwork> network_;
    std::unique_ptr<tv::opc::OpcClient> client_;
    // Borrowed pointers to components made by the rig. The rig belongs to the base class, so it is
    // destroyed after this list.
    std::vector<rig::Instance*> inputs_;
};

TEST_F(OpcInputClientTest, TheRunDeliversTagsToThePinsAndWritesWhatTheInputsFire) {
    rig::Instance& name = Input(QStringLiteral("Device.Name"));
    rig::Instance& count = Input(QStringLiteral("Setpoints.Count"));
    rig::Instance& level = Input(QStringLiteral("Setpoints.Level"));
    client_->OpcStartThread();
    // The first values arrive without any time passing, so a step of 0 is enough.
    Step(0);
    ASSERT_NE(name.Last(kOutput), nullptr);
    EXPECT_EQ(*name.Last(kOutput)->typed->Text(), u"Simulated OPC device"_qs);
    EXPECT_EQ(name.Last(kOutputQuality)->AsInt(), 1);
    ASSERT_NE(count.Last(kOutput), nullptr);
    EXPECT_EQ(count.Last(kOutput)->AsInt(), 0);

    std::size_t seenCount = 0, seenLevel = 0;
    // The quality goes first, so the 17 that follows is fired with 192 already in force.
    count.SendInt(kQuality, 1);
    count.SendInt(kTag, 17);
    level.Send(kTag, 0.75f);
    // Until this call the client knows nothing of the fired values; the write itself is looked for
    // only after a full check period.
    ForwardWrites(count, seenCount);
    ForwardWrites(level, seenLevel);
    Step(tv::opc::kCheckPeriod);
    const auto writes = network_->Writes(u"localhost"_qs, u"Talvane.OpcSimulation.1"_qs);
    // Two tags were written, so at least two writes are expected; the exact number is left open
    // because count fired two events.
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(network_->TagState(u"localhost"_qs, u"Talvane.OpcSimulation.1"_qs, u"Setpoints.Count"_qs).value.ToInt32(),
              17);
    EXPECT_EQ(network_->TagState(u"localhost"_qs, u"Talvane.OpcSimulation.1"_qs, u"Setpoints.Level"_qs).value.ToFloat(),
              0.75f);
    // The subscription brings the written value back to the component's output.
    Step(2000);
    // The checks above looked at the tags on the server; these look at the pins, which shows that
    // the values made the full circle with their types kept.
    EXPECT_EQ(count.Last(kOutput)->AsInt(), 17);
    EXPECT_EQ(level.Last(kOutput)->AsFloat(), 0.75f);
    EXPECT_EQ(level.Last(kOutput)->kind, jov::kind::kFloat);
}

TEST_F(OpcInputClientTest, AWriteToAReadOnlyTagLeavesItAsItWas) {
    rig::Instance& name = Input(QStringLiteral("Device.Name"));
    client_->OpcStartThread();
    Step(0);
    std::size_t seen = 0;
    // A text alone fires no event, so the quality sent next is what turns it into a write request.
    name.SendText(kTag, u"другое"_qs);
    name.SendInt(kQuality, 1);
    ForwardWrites(name, seen);
    Step(tv::opc::kCheckPeriod);
    // The tag is read only after a check period has passed, so the write had its turn and the old
    // name still stands.
    EXPECT_EQ(network_->TagState(u"localhost"_qs, u"Talvane.OpcSimulation.1"_qs, u"Device.Name"_qs).value.ToText(),
              u"Simulated OPC device"_qs);
}

}  // namespace
}  // namespace services_test
