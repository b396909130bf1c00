// Carriers of any value kind: multiplexer, demultiplexer, flip-flops, key and variable.
#include "tests/components/scalar/scalar_fixture.h"

#include <bit>

namespace scalar_test {
namespace {

using Route = rig::Sent::Route;

class CarrierTest : public ScalarTest {
protected:
    rig::Instance& Mux(std::int32_t inputs, std::int32_t address) {
        rig::Instance& mux = Make("JOV.Multiplexer.1");
        mux.Set(u"Input", inputs);
        mux.Set(u"State", address);
        mux.ClearSent();
        return mux;
    }
};

TEST_F(CarrierTest, MultiplexerRoutesTheSelectedInput) {
    rig::Instance& mux = Mux(3, 2);
    mux.Send(3, 1.5f);  // input 1
    EXPECT_EQ(Count(mux, 2), 0u);
    mux.Send(4, 2.5f, u"src"_qs);  // input 2
    ASSERT_EQ(Count(mux, 2), 1u);
    EXPECT_EQ(mux.Last(2)->AsFloat(), 2.5f);
    EXPECT_EQ(mux.Last(2)->kind, jov::kind::kFloat);
    EXPECT_EQ(mux.Last(2)->label, HelpString(mux));
    mux.Set(u"State", 1);
    EXPECT_EQ(mux.Last(2)->AsFloat(), 1.5f);

    // The address pin truncates floats and takes integers; outside 1..n it selects nothing.
    mux.Send(1, 2.9f);
    EXPECT_EQ(mux.Last(2)->AsFloat(), 2.5f);
    mux.ClearSent();
    for (std::int32_t address : {0, 4, -1}) {
        mux.SendInt(1, address);
        EXPECT_EQ(GetInt(mux, u"State"), address);
    }
    mux.Send(1, kNaN);
    EXPECT_EQ(Count(mux, 2), 0u);
}

// Every kind leaves as it came: by the same receiver, with the same kind.
TEST_F(CarrierTest, MultiplexerForwardsEveryKindAsReceived) {
    rig::Instance& mux = Mux(2, 1);
    mux.SendBits(3, 42, jov::kind::kLabelledText, u"abc"_qs);
    EXPECT_EQ(mux.Last(2)->kind, jov::kind::kLabelledText);
    EXPECT_EQ(mux.Last(2)->label, u"abc"_qs + HelpString(mux));

    mux.SendTexts(3, {u"один"_qs, u"два"_qs});
    ASSERT_EQ(mux.Last(2)->route, Route::Array);
    EXPECT_EQ(mux.Last(2)->kind, jov::kind::kStringArray);
    EXPECT_EQ(mux.Last(2)->array.StringAt(1), u"два"_qs);
    mux.SendFloats(3, {1, 2, 3});
    EXPECT_EQ(mux.Last(2)->kind, jov::kind::kFloatArray);
    EXPECT_EQ(mux.Last(2)->count, 3);

    mux.SendDouble(4, 0.1, 15);  // input 2, not selected
    mux.Set(u"State", 2);
    ASSERT_EQ(mux.Last(2)->route, Route::Double);
    EXPECT_EQ(mux.Last(2)->value, 0.1);
    EXPECT_EQ(mux.Last(2)->kind, 15);

    mux.ClearSent();
    mux.SendText(4, u"стоп"_qs);  // typed texts count only while running
    EXPECT_EQ(Count(mux, 2), 0u);
    rig_.Run(true);
    mux.SendText(4, u"пуск"_qs);
    ASSERT_EQ(mux.Last(2)->route, Route::Typed);
    EXPECT_EQ(*mux.Last(2)->typed->Text(), u"пуск"_qs);
}

// Fewer inputs: empty notices from n to the old count + 2, then the new set; links on remaining pins stay.
TEST_F(CarrierTest, MultiplexerRebuildsPinsWithinTheHostLimit) {
    rig::Instance& mux = Mux(5, 3);
    rig::Instance& source = Make("JOV.Multiplexer.1");
    rig_.Connect(source, 2, mux, 5);
    const std::size_t before = mux.EventsOf(jov::event::kContactPinInformation).size();
    mux.Set(u"Input", 3);
    const auto notices = mux.EventsOf(jov::event::kContactPinInformation);
    std::vector<std::int32_t> numbers, empty;
    for (std::size_t i = before; i < notices.size(); ++i) {
        const auto number = notices[i]->args[1].ToInt32().value_or(0);
        (notices[i]->args[2].ToText().value_or(u"x"_qs).isEmpty() ? empty : numbers).push_back(number);
    }
    EXPECT_THAT(empty, ::testing::ElementsAre(3, 4, 5, 6, 7));
    EXPECT_THAT(numbers, ::testing::ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(GetInt(mux, u"Height"), 16 * 3 + 36);

    // The kept link on input 3 (pin 5) still routes.
    source.Set(u"State", 1);
    source.Send(3, 7.0f);
    EXPECT_EQ(mux.Last(2)->AsFloat(), 7.0f);

    mux.Set(u"Input", 1000);
    EXPECT_EQ(GetInt(mux, u"Input"), 98);
    EXPECT_EQ(mux.Pins().size(), 100u);
    // Every input has its slot, well beyond fifty.
    mux.Set(u"State", 90);
    mux.Send(92, 9.0f);
    EXPECT_EQ(mux.Last(2)->AsFloat(), 9.0f);
    mux.Set(u"Input", -3);
    EXPECT_EQ(GetInt(mux, u"Height"), 40);
}

TEST_F(CarrierTest, DemultiplexerSendsOnTheSelectedOutputOnly) {
    rig::Instance& demux = Make("JOV.Demultiplexer.1");
    demux.Set(u"Output", 4);
    demux.Set(u"State", 3);
    demux.Send(2, 4.5f);
    for (std::int32_t pin : {3, 4, 6})
        EXPECT_EQ(Count(demux, pin), 0u) << pin;
    EXPECT_EQ(demux.Last(5)->AsFloat(), 4.5f);
    demux.SendInt(1, 1);
    EXPECT_EQ(Count(demux, 3), 0u);
    demux.SendTexts(2, {u"а"_qs});
    EXPECT_EQ(demux.Last(3)->kind, jov::kind::kStringArray);
    demux.SendInt(1, 9);  // selects nothing: the value is neither sent nor kept
    demux.Send(2, 1.0f);
    EXPECT_EQ(Count(demux, 3), 1u);
}

// Kinds the routers do not route replace what the slot held, and then nothing goes out.
TEST_F(CarrierTest, RoutersSendNothingOfKindsTheyDoNotRoute) {
    rig::Instance& mux = Mux(2, 1);
    mux.SendBits(3, 9, 10);
    EXPECT_EQ(Count(mux, 2), 0u);
    mux.Send(4, 1.5f);
    mux.SendDouble(4, 0.5, jov::kind::kManager);
    mux.Set(u"State", 2);
    EXPECT_EQ(Count(mux, 2), 0u);

    rig::Instance& demux = Make("JOV.Demultiplexer.1");
    demux.SendBits(2, 9, 11);
    demux.SendBits(2, 0, jov::kind::kText, u"текст"_qs);
    EXPECT_EQ(Count(demux, 3), 0u);
}

TEST_F(CarrierTest, DFlipFlopSendsTheLatchOnEachPulse) {
    rig::Instance& d = Make("JOV.DTrigger.1");
    d.SendInt(2, 1);  // nothing latched yet: a float 0 with the output's declared kind
    EXPECT_EQ(d.Last(3)->AsFloat(), 0.0f);
    EXPECT_EQ(d.Last(3)->kind, jov::kind::kFloat8);

    d.Send(1, 2.5f);
    d.ClearSent();
    d.SendInt(2, 2);
    d.Send(2, 1.0f);
    EXPECT_EQ(Count(d, 3), 0u);
    d.SendInt(2, 1);
    EXPECT_EQ(d.Last(3)->AsFloat(), 2.5f);
    EXPECT_EQ(d.Last(3)->kind, jov::kind::kFloat);

    d.SendInt(1, 7);
    d.Call(u"Synchro");
    d.SendInt(2, 1);
    ASSERT_EQ(Count(d, 3), 3u);
    EXPECT_EQ(d.SentOn(3)[1].AsInt(), 7);
    EXPECT_EQ(d.SentOn(3)[2].kind, jov::kind::kInteger);

    // A text that came as a label is the text sent at the pulse.
    d.SendBits(1, 0, jov::kind::kText, u"метка"_qs);
    d.SendInt(2, 1);
    ASSERT_EQ(d.Last(3)->route, Route::Typed);
    EXPECT_EQ(*d.Last(3)->typed->Text(), u"метка"_qs);

    d.SendTexts(1, {u"x"_qs, u"y"_qs});
    d.SendInt(2, 1);
    EXPECT_EQ(d.Last(3)->kind, jov::kind::kStringArray);
}

// A kind the flip-flop does not latch is only noted: the next pulse sends nothing.
TEST_F(CarrierTest, DFlipFlopLatchesNothingOfAnUnknownKind) {
    rig::Instance& d = Make("JOV.DTrigger.1");
    d.SendInt(1, 7);
    d.SendBits(1, 42, jov::kind::kLabelledText, u"abc"_qs);
    d.ClearSent();
    d.SendInt(2, 1);
    EXPECT_EQ(Count(d, 3), 0u);
}

// A structure is latched as a copy: the sender may reuse its record after the call.
TEST_F(CarrierTest, DFlipFlopLatchesACopyOfAStructure) {
    rig::Instance& d = Make("JOV.DTrigger.1");
    tv::TypedValue record;
    record.kind = jov::kind::kStructure;
    tv::Block block(4);
    block.WriteInt32(0, 11);
    record.payload = block;
    d.SendTyped(1, &record);
    block.WriteInt32(0, 99);
    d.SendInt(2, 1);
    ASSERT_EQ(d.Last(3)->route, Route::Typed);
    EXPECT_EQ(d.Last(3)->typed->kind, jov::kind::kStructure);
    EXPECT_EQ(std::get<tv::Block>(d.Last(3)->typed->payload).ReadInt32(0), 11);
}

TEST_F(CarrierTest, RSFlipFlopChangesOnlyOnAClearRequest) {
    rig::Instance& rs = Make("JOV.RSTrigger.1");
    const struct {
        std::int32_t pin, value;
        std::size_t sent;
        std::int32_t q;
    } steps[] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}, {1, 0, 2, 0}, {2, 0, 2, 0}, {1, 1, 3, 1}};
    for (const auto& s : steps) {
        rs.SendInt(s.pin, s.value);
        ASSERT_EQ(Count(rs, 3), s.sent) << s.pin << "=" << s.value;
        EXPECT_EQ(rs.Last(3)->AsInt(), s.q);
    }
    rs.Send(2, -0.0f);  // a float counts by its bits: -0.0 is on
    rs.Send(1, 0.0f);
    EXPECT_EQ(rs.Last(3)->AsInt(), 0);

    rs.SendInt(2, 0);
    rs.SendInt(1, 1);
    rs.RequestResend(3);
    EXPECT_EQ(rs.Last(3)->AsInt(), 1);
    EXPECT_EQ(rs.Last(3)->kind, jov::kind::kInteger);
    rig::Instance& loaded = Reloaded(rs);
    loaded.SendInt(2, 1);  // Q was loaded as 1, so a reset sends 0
    EXPECT_EQ(loaded.Last(3)->AsInt(), 0);
}

TEST_F(CarrierTest, KeyPassesValuesAsTheyCameWhileOn) {
    rig::Instance& key = Make("JOV.KeyConnectorCtrl.1");
    key.Send(1, 1.0f);
    key.Send(2, 1.0f);  // a float does not switch it
    key.Send(1, 2.0f);
    EXPECT_EQ(Count(key, 3), 0u);
    key.SendInt(2, 1);
    key.SendBits(1, 5, jov::kind::kFloat7, u"от источника"_qs);
    EXPECT_EQ(key.Last(3)->AsInt(), 5);
    EXPECT_EQ(key.Last(3)->kind, jov::kind::kFloat7);
    EXPECT_EQ(key.Last(3)->label, u"от источника"_qs);
    key.SendTexts(1, {u"текст"_qs});
    EXPECT_EQ(key.Last(3)->kind, jov::kind::kStringArray);
    key.ClearSent();
    key.SendDouble(1, 2.0);  // doubles stop at the key
    EXPECT_EQ(Count(key, 3), 0u);
    key.Set(u"Status", false);
    key.Send(1, 3.0f);
    EXPECT_EQ(Count(key, 3), 0u);
}

// The variable sends each value in its own kind, and answers a resend with the last one in that kind.
TEST_F(CarrierTest, VariableResendsTheLastValueInItsKind) {
    rig::Instance& variable = Make("JOV.VariableCtrl.1");
    rig_.Run(true);
    variable.SendInt(1, 7, jov::kind::kInteger, u"src"_qs);
    EXPECT_EQ(variable.Last(2)->AsInt(), 7);
    EXPECT_EQ(variable.Last(2)->kind, jov::kind::kInteger);
    EXPECT_EQ(variable.Last(2)->label, HelpString(variable));
    variable.RequestResend(2);
    ASSERT_EQ(Count(variable, 2), 2u);
    EXPECT_EQ(variable.Last(2)->AsInt(), 7);
    EXPECT_EQ(variable.Last(2)->kind, jov::kind::kInteger);

    variable.SendDouble(1, 1e300);
    variable.RequestResend(2);
    ASSERT_EQ(variable.Last(2)->route, Route::Double);
    EXPECT_EQ(variable.Last(2)->value, 1e300);

    variable.Send(1, 3.5f);
    variable.RequestResend(2);
    EXPECT_EQ(variable.Last(2)->AsFloat(), 3.5f);
    EXPECT_EQ(variable.Last(2)->kind, jov::kind::kFloat);

    variable.Set(u"ValueDouble", 2.5);
    EXPECT_EQ(variable.Last(2)->value, 2.5);
    EXPECT_EQ(variable.Last(2)->kind, jov::kind::kDouble);
    variable.Set(u"ValueBool", true);
    EXPECT_EQ(variable.Last(2)->AsInt(), 1);
    EXPECT_EQ(GetInt(variable, u"ValueLong"), 7);
}

}  // namespace
}  // namespace scalar_test

namespace scalar_test {
namespace {

// The count and the address survive saving and opening, and the loaded count has its pins.
TEST_F(CarrierTest, RouterSettingsSurviveSaveAndLoad) {
    for (const char* progId : {"JOV.Multiplexer.1", "JOV.Demultiplexer.1"}) {
        const bool mux = QString::fromUtf8(progId).contains(u"Multi");
        const char16_t* count = mux ? u"Input" : u"Output";
        rig::Instance& saved = Make(progId);
        saved.Set(count, 4);
        saved.Set(u"State", 3);
        rig::Instance& loaded = Reloaded(saved);
        EXPECT_EQ(GetInt(loaded, count), 4) << progId;
        EXPECT_EQ(GetInt(loaded, u"State"), 3) << progId;
        if (mux) {
            loaded.Send(5, 8.5f);  // input 3
            EXPECT_EQ(loaded.Last(2)->AsFloat(), 8.5f);
        } else {
            loaded.Send(2, 8.5f);
            EXPECT_EQ(loaded.Last(5)->AsFloat(), 8.5f);
        }
    }
}

}  // namespace
}  // namespace scalar_test
