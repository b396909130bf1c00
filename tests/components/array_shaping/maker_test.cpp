// The array maker by element: numbers written into an array by the index in their label, and the aligned mode.
#include "tests/components/array/array_fixture.h"

using namespace array_test;

namespace {

constexpr const char* kMaker = "JOV.ArrayMakerByElement.1";

class MakerTest : public ArrayTest {
protected:
    static std::vector<float> LastArray(rig::Instance& c) {
        const rig::Sent* sent = c.Last(3);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }
    // An element record of the aligned mode: time stamp, flag word and value.
    static void SendRecord(rig::Instance& c, const char* index, double time, std::int32_t flags, float value) {
        tv::TypedValue record;
        record.kind = jov::kind::kElementRecord;
        record.aux = flags;
        record.SetDouble(time);
        record.payload = value;
        c.SendTyped(1, &record, QString::fromUtf8(index));
    }
};

TEST_F(MakerTest, ElementsByTheIndexInTheirLabel) {
    rig::Instance& maker = Make(kMaker);
    ASSERT_EQ(maker.Pins().size(), 4u);
    EXPECT_EQ(maker.Pins()[1].type, jov::PinType::IN_BOOL);
    EXPECT_EQ(maker.Get(u"Size")->ToInt32(), 500000);
    maker.Set(u"Size", std::int32_t{4});
    maker.Send(1, 2.5f, QStringLiteral("2"));
    EXPECT_EQ(maker.Last(3)->count, 4);
    EXPECT_EQ(LastArray(maker), (std::vector<float>{0, 0, 2.5f, 0}));
    // The label is read as a decimal integer: blanks and a sign first, digits up to another character.
    const std::pair<const char*, std::vector<float>> labels[] = {
        {"  +3x", {0, 0, 2.5f, 1}},
        {"abc", {1, 0, 2.5f, 1}},
    };
    for (const auto& [label, expected] : labels) {
        maker.Send(1, 1.0f, QString::fromUtf8(label));
        EXPECT_EQ(LastArray(maker), expected) << label;
    }
    // Outside the array, or of another kind than a float: nothing is written or sent.
    maker.ClearSent();
    maker.Send(1, 9.0f, QStringLiteral("4"));
    maker.Send(1, 9.0f, QStringLiteral("-1"));
    maker.Send(1, 9.0f, QStringLiteral("99999999999"));
    for (const std::int32_t kind : {0, 7, 8})
        maker.SendBits(1, std::bit_cast<std::uint32_t>(9.0f), kind, QStringLiteral("1"));
    EXPECT_TRUE(maker.SentOn(3).empty());

    // A reset pulse sends zeros; a pulse of 0 does nothing.
    maker.SendInt(2, 0);
    EXPECT_TRUE(maker.SentOn(3).empty());
    maker.SendInt(2, 1);
    EXPECT_EQ(LastArray(maker), (std::vector<float>(4, 0.0f)));

    // A run start zeroes the array without sending it.
    maker.Send(1, 5.0f, QStringLiteral("0"));
    maker.ClearSent();
    rig_.Run(true);
    EXPECT_TRUE(maker.SentOn(3).empty());
    maker.Send(1, 6.0f, QStringLiteral("3"));
    EXPECT_EQ(LastArray(maker), (std::vector<float>{0, 0, 0, 6}));

    const std::pair<std::int32_t, std::int32_t> sizes[] = {{-5, 0}, {600000, 500000}, {0, 0}};
    for (const auto& [size, expected] : sizes) {
        maker.Set(u"Size", size);
        EXPECT_EQ(maker.Get(u"Size")->ToInt32(), expected);
    }
    maker.ClearSent();
    maker.Send(1, 1.0f, QStringLiteral("0"));  // an array of no elements takes nothing
    EXPECT_TRUE(maker.SentOn(3).empty());
}

TEST_F(MakerTest, AlignedRecordsReleaseOneSetWhenEveryIndexDelivered) {
    rig::Instance& maker = Make(kMaker);
    maker.Set(u"Size", std::int32_t{2});
    SendRecord(maker, "0", 5, 0x1, 1.5f);
    EXPECT_TRUE(maker.SentOn(3).empty());
    SendRecord(maker, "1", 5, 0x4, 2.5f);
    ASSERT_EQ(maker.SentOn(3).size(), 1u);
    const tv::TypedValue& set = *maker.Last(3)->typed;
    EXPECT_EQ(set.kind, jov::kind::kAlignedSet);
    EXPECT_EQ(set.Double(), 5.0);
    EXPECT_EQ(set.aux, 0x5);
    EXPECT_EQ(std::get<std::vector<float>>(set.payload), (std::vector<float>{1.5f, 2.5f}));

    // The earliest time is released; index 1 still offers its later value.
    SendRecord(maker, "1", 7, 0, 7.5f);
    SendRecord(maker, "0", 6, 0, 6.5f);
    ASSERT_EQ(maker.SentOn(3).size(), 2u);
    const tv::TypedValue& next = *maker.Last(3)->typed;
    EXPECT_EQ(next.Double(), 6.0);
    EXPECT_EQ(std::get<std::vector<float>>(next.payload), (std::vector<float>{6.5f, 7.5f}));

    // A reset empties the queues.
    SendRecord(maker, "0", 8, 0, 1);
    maker.SendInt(2, 1);
    maker.ClearSent();
    SendRecord(maker, "1", 8, 0, 1);
    EXPECT_TRUE(maker.SentOn(3).empty());

    // With more indexes than the aligner holds (the size after creation), nothing is ever released.
    rig::Instance& wide = Make(kMaker);
    SendRecord(wide, "0", 1, 0, 1);
    EXPECT_TRUE(wide.SentOn(3).empty());
}

}  // namespace
