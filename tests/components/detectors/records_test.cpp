// The leak-detection records on the wire: their bytes at the fixed offsets, what a receiver refuses, and which
// sensors a command word addresses.
#include "components/detectors/common/lds_records.h"

#include "base/contract.h"

#include <gtest/gtest.h>

#include <cstring>

namespace jov::detectors::lds {
namespace {

// The span is a view into the value's block, so the value has to outlive it. A payload holding
// something other than a block makes std::get throw, which fails the test.
std::span<const std::uint8_t> BytesOf(const tv::TypedValue& value) {
    return std::get<tv::Block>(value.payload).Bytes();
}

TEST(LdsRecords, EventRecordsKeepTheirOffsets) {
    EventRecord event;
    event.header = {.type = RecordType::PressureEvent, .time = 46377.5, .sensor = 4, .line = 3, .pipe = 7};
    event.average = -0.25f;
    event.blocks = 12;
    event.status = EventStatus::Continues;
    event.start = 1234.5;
    event.end = 1300.0;
    const tv::TypedValue value = ToTypedValue(event);
    EXPECT_EQ(value.kind, jov::kind::kStructure);
    // The average of -0.25 comes out as -1, both as the value's own number and as the integer at
    // byte 24 checked below.
    EXPECT_EQ(value.Double(), -1.0);
    const auto bytes = BytesOf(value);
    ASSERT_EQ(bytes.size(), 72u);
    // The record opens with its own size as a little-endian 32-bit integer: 72, the same as the
    // block's length.
    const std::uint8_t head[] = {72, 0, 0, 0, 0x10, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
    EXPECT_EQ(bytes[16], 4);
    // The kind byte. The event never sets a kind, so this also pins the header's default to 1, the
    // pressure kind.
    EXPECT_EQ(bytes[17], 1);
    EXPECT_EQ(bytes[18], 3);
    EXPECT_EQ(bytes[19], 7);
    // Copying with memcpy avoids reading a double through a byte pointer, which would break the
    // aliasing rules.
    double start = 0;
    std::memcpy(&start, bytes.data() + 56, 8);
    EXPECT_EQ(start, 1234.5);
    std::int32_t sign = 0, status = 0;
    std::memcpy(&sign, bytes.data() + 24, 4);
    std::memcpy(&status, bytes.data() + 44, 4);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(status, 2);

    // The numbers compared here have exact binary forms, so plain equality holds after the round
    // trip even for the float.
    const auto back = ReadEvent(value);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header.time, 46377.5);
    EXPECT_EQ(back->average, -0.25f);
    EXPECT_EQ(back->blocks, 12);
    EXPECT_EQ(back->end, 1300.0);

    // Changing the kind alone lengthens the record from 72 to 88 bytes, which makes room for the
    // three hydrophone values.
    event.header.kind = SensorKind::Hydrophone;
    event.hydrophone = {1.5f, 2.5f, 3.5f};
    const tv::TypedValue hydrophone = ToTypedValue(event);
    EXPECT_EQ(BytesOf(hydrophone).size(), 88u);
    const auto heard = ReadEvent(hydrophone);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->hydrophone[2], 3.5f);
}

TEST(LdsRecords, ReceiversRefuseWhatIsNoRecordOrTooShort) {
    EventRecord pressure;
    EventRecord hydrophone;
    hydrophone.header.kind = SensorKind::Hydrophone;

    // Each refused record starts out valid and is then spoiled, so a refusal can be traced to that
    // change.
    tv::TypedValue wrongKind = ToTypedValue(pressure);
    wrongKind.kind = jov::kind::kText;
    EXPECT_FALSE(ReadEvent(wrongKind));
    EXPECT_FALSE(ReadEvent(tv::TypedValue::FromText(QStringLiteral("72"), 26)));

    // A hydrophone's kind byte on a pressure-sized record: 88 bytes are needed and 72 are there.
    tv::TypedValue shortHydrophone = ToTypedValue(pressure);
    std::get<tv::Block>(shortHydrophone.payload).Bytes()[17] = 2;
    EXPECT_FALSE(ReadEvent(shortHydrophone));

    // A size word that claims less than the kind needs.
    tv::TypedValue lyingSize = ToTypedValue(hydrophone);
    // The block still holds all 88 bytes, so checking its length alone would let this record
    // through; the size word has to be checked too.
    std::get<tv::Block>(lyingSize.payload).WriteInt32(0, 72);
    EXPECT_FALSE(ReadEvent(lyingSize));

    tv::TypedValue unknownKind = ToTypedValue(pressure);
    std::get<tv::Block>(unknownKind.payload).Bytes()[17] = 3;
    EXPECT_FALSE(ReadEvent(unknownKind));

    // The value keeps its structure kind while its block shrinks to 20 zero bytes, so both readers
    // must refuse on the contents.
    tv::TypedValue truncated = ToTypedValue(ValueRecord{});
    std::get<tv::Block>(truncated.payload) = tv::Block(std::vector<std::uint8_t>(20, 0));
    EXPECT_FALSE(ReadValue(truncated));
    EXPECT_FALSE(ReadEvent(truncated));

    // 256 does not fit in one byte, so this also shows that the value is carried in a wider field.
    const auto fault = ReadValue(ToTypedValue(ValueRecord{.header = {.sensor = 9}, .value = kFaultConfiguration}));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->value, 256);
    EXPECT_EQ(fault->header.sensor, 9);
    // An event record is long enough for a value record's fields; the pin tells which it is.
    EXPECT_TRUE(ReadValue(ToTypedValue(pressure)));
}

TEST(LdsRecords, CommandWordsAddressEveryoneAKindOrOneSensor) {
    struct Case {
        std::int32_t word;
        SensorKind kind;
        std::uint8_t sensor;
        bool addressed;
    };
    // Leaving out the kind addresses every kind, and leaving out the sensor addresses every sensor
    // of the given kind. Sensor 255 is an ordinary number, not a wildcard, and it sets the word's
    // sign bit, so decoding must not let the sign spread into the number.
    const Case cases[] = {
        {MakeCommandWord(Command::Restart), SensorKind::Hydrophone, 5, true},
        {MakeCommandWord(Command::Restart, SensorKind::Pressure), SensorKind::Pressure, 9, true},
        {MakeCommandWord(Command::Restart, SensorKind::Pressure), SensorKind::Hydrophone, 9, false},
        {MakeCommandWord(Command::Restart, SensorKind::Pressure, 2), SensorKind::Pressure, 2, true},
        {MakeCommandWord(Command::Restart, SensorKind::Pressure, 2), SensorKind::Pressure, 3, false},
        // A number without a kind addresses nobody.
        {MakeCommandWord(Command::PumpStarted, SensorKind::Any, 1), SensorKind::Pressure, 1, false},
        {MakeCommandWord(Command::PumpStarted, SensorKind::Hydrophone, 255), SensorKind::Hydrophone, 255, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressedTo(c.word, c.kind, c.sensor), c.addressed) << std::hex << c.word;
    // The sensor sits in the top byte, the kind in the next and the command code at the bottom: 2
    // << 24 | 1 << 16 | 4 gives 0x02010004.
    EXPECT_EQ(MakeCommandWord(Command::Restart, SensorKind::Pressure, 2), 0x02010004);
    EXPECT_EQ(CommandCode(0x02010004), 4);
}

}  // namespace
}  // namespace jov::detectors::lds
