// The oscilloscope against a scripted unit program in place of its own: the order of the parameters it writes, the
// blocks it hands on or drops, and what a failed start leaves. The scripted program takes the oscilloscope
// program's name, so this runs apart from the tests against the simulated device.
#include "components/channels/common/unit_block_client.h"
#include "tests/components/channels/scripted_program.h"

#include <cstring>

namespace {

using scripted::Writes;
using tv::units::BlockType;
using tv::units::UnitResult;

const QString kProgram = QStringLiteral("HighFrequencyScope");

class HfScopeBlocks : public scripted::ScriptedTest<> {
protected:
    void SetUp() override {
        Start({"HighFrequencyScope"});
        QString error;
        scope = rig_.Create(u"JOV.Scope.1", false, &error);
        ASSERT_NE(scope, nullptr) << error.toStdString();
        scope->Set(u"Activate", tv::VBool(true));
    }

    rig::Instance* scope = nullptr;
};

TEST_F(HfScopeBlocks, TheWholeBlockIsWrittenInOrderAfterAStart) {
    scope->Set(u"SecondResolution", QStringLiteral("0.25"));
    scope->Set(u"FirstInputType", QStringLiteral("AC"));
    scope->Set(u"SecondInputProbe", QStringLiteral("10x"));
    scope->Set(u"TimeBase", QStringLiteral("0.001"));
    scope->Set(u"TimePosition", 30.0f);
    scope->Set(u"SynchroLevel", -20.0f);
    scope->Set(u"SynchroInput", QStringLiteral("Второй"));
    scope->Set(u"MeasureChannel3", QStringLiteral("2"));
    scope->Set(u"Measure3", QStringLiteral("Спад (с)"));
    scope->Set(u"AverageQuantity", QStringLiteral("32"));
    EXPECT_TRUE(TakeWrites().empty());  // not running: nothing is written
    rig_.Run(true);
    const Writes expected = {
        {0, 1},      {1, 1},   {2, 5},    {3, 1},  {4, 0},  {5, 0},  {6, 0},  // first input
        {0, 2},      {1, 1},   {2, 0.25}, {3, 0},  {4, 1},  {5, 0},  {6, 0},  // second input
        {21, 0.001}, {20, 30}, {22, -20}, {23, 1}, {24, 0}, {25, 0},          // time and trigger
        {41, 0},     {42, 0},  {43, 0},   {41, 1}, {42, 0}, {43, 0}, {41, 2}, {42, 1},
        {43, 8},     {41, 3},  {42, 0},   {43, 0}, {41, 4}, {42, 0}, {43, 0}, {29, 3},
    };
    EXPECT_EQ(TakeWrites(), expected);

    // While running, a setting of one input selects it first.
    scope->Set(u"SecondInversion", tv::VBool(true));
    scope->Set(u"Measure5", QStringLiteral("Фаза (°)"));
    const Writes live = {{0, 2}, {5, 1}, {41, 4}, {43, 15}};
    EXPECT_EQ(TakeWrites(), live);
}

TEST_F(HfScopeBlocks, AnOscillogramSplitsInHalvesOnATimeAxis) {
    scope->Set(u"TimeBase", QStringLiteral("0.5"));
    rig_.Run(true);
    Hand({UnitResult::Floats(0, std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8})});
    Refresh();
    ASSERT_NE(scope->Last(4), nullptr);
    EXPECT_EQ(scope->Last(4)->Floats(), (std::vector<float>{0, 1.25f, 2.5f, 3.75f}));  // 0, 2.5, 5, 7.5 time bases
    EXPECT_EQ(scope->Last(2)->Floats(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(scope->Last(3)->Floats(), (std::vector<float>{5, 6, 7, 8}));
    // The time axis goes first, then the inputs.
    EXPECT_EQ(scope->SentOn(2).size(), 1u);
}

TEST_F(HfScopeBlocks, MalformedBlocksAreDropped) {
    rig_.Run(true);
    std::vector<std::uint8_t> twelveBytes(12, 0);
    Hand({
        UnitResult::Floats(3, std::vector<float>{1, 2, 3, 4}),      // measurements: fewer than five
        UnitResult::Text(0, QStringLiteral("нет")),                 // not an array
        UnitResult::Floats(7, std::vector<float>{1, 2}),            // a kind nobody reads
        UnitResult::Raw(BlockType::FloatArray, 0, twelveBytes, 2),  // more bytes than its count
        UnitResult::Raw(BlockType::Int32Array, 3, twelveBytes, 3),  // not floats
    });
    Refresh();
    for (int pin = 2; pin <= 9; ++pin)
        EXPECT_EQ(scope->Last(pin), nullptr) << pin;

    Hand({UnitResult::Floats(3, std::vector<float>{1, 2, 3, 4, 5, 6})});
    Refresh();
    for (int n = 0; n < 5; ++n) {
        ASSERT_NE(scope->Last(5 + n), nullptr);
        EXPECT_FLOAT_EQ(scope->Last(5 + n)->AsFloat(), static_cast<float>(n + 1));
    }
}

TEST_F(HfScopeBlocks, AFailedStartLeavesTheComponentWithoutAUnit) {
    tv::units::UnitRegistry::Unregister(kProgram);
    rig_.Run(true);
    rig_.Run(false);
    tv::units::UnitRegistry::Register(kProgram, [] { return std::make_unique<scripted::Program>(); });
    rig_.Run(true);
    Hand({UnitResult::Floats(3, std::vector<float>{1, 2, 3, 4, 5})});
    Refresh();
    EXPECT_TRUE(TakeWrites().empty());
    EXPECT_EQ(scope->Last(5), nullptr);
}

// The reading with a record of its own per block, as readers do that do not reserve room once.
TEST_F(HfScopeBlocks, AFreshRecordTakesEachBlockWhole) {
    struct Site final : tv::ControlSite {
        void OnControlEvent(tv::Control&, tv::DispId event, std::span<tv::Variant>) override {
            if (event == tv::CDUnitCln::kResultReady) ++ready;
        }
        int ready = 0;
    } site;
    jov::channels::UnitBlockClient client;
    ASSERT_TRUE(client.Create(nullptr, &site));
    bool written = false;
    ASSERT_TRUE(client.Start(
        kProgram, [&](tv::CDUnitCln&) { written = true; }, false));
    EXPECT_TRUE(written);
    std::vector<float> large(20000, 0.5f);  // beyond the room reserved once
    Hand({UnitResult::Floats(7, large), UnitResult::Text(2, QStringLiteral("конец"))});
    Refresh();
    ASSERT_EQ(site.ready, 2);
    const auto first = client.ReadFreshBlock();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->kind, jov::kind::kFloat7);
    EXPECT_EQ(jov::channels::FloatsOf(*first), large);
    const auto second = client.ReadFreshBlock();
    ASSERT_TRUE(second.has_value());
    QString text;
    EXPECT_EQ(second->GetText(text), 0);
    EXPECT_EQ(text, QStringLiteral("конец"));
    EXPECT_FALSE(client.ReadFreshBlock().has_value());
    client.Close();
    EXPECT_EQ(client.Unit(), nullptr);
}

TEST(UnitBlockClient, FloatsOfABlockStayWithinItsBytesAndCount) {
    tv::units::UnitBlockS block;
    ASSERT_EQ(block.Reserve(16), 0);
    const float values[] = {1.5f, -2, 3, 4};
    std::memcpy(block.buffer.Bytes().data(), values, sizeof values);
    block.type = 7;
    block.count = 4;
    block.size = 16;
    EXPECT_EQ(jov::channels::FloatsOf(block), (std::vector<float>{1.5f, -2, 3, 4}));
    block.size = 10;  // cut by the reader's room: whole floats only
    EXPECT_EQ(jov::channels::FloatsOf(block), (std::vector<float>{1.5f, -2}));
    block.size = 16;
    block.count = 3;
    EXPECT_FALSE(jov::channels::FloatsOf(block).has_value());
    block.count = 4;
    block.type = 2;
    EXPECT_FALSE(jov::channels::FloatsOf(block).has_value());
}

}  // namespace
