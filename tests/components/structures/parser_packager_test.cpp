// The structure parser and packager through their libraries: pins built from schema files, structures split onto
// outputs and filled from inputs.
#include "tests/components/structures/components_fixture.h"

#include "components/structures/common/time_stamp.h"

#include <cmath>

using namespace structures_test;

namespace {

constexpr const char* kParser = "JOV.StructureParser.1";
constexpr const char* kPackager = "JOV.StructurePackager.1";

// Types and names of the published pins from `first` on, up to the last one the host still holds as a pin.
std::vector<std::pair<std::int32_t, QString>> PinsFrom(rig::Instance& c, std::int32_t first) {
    // Withdrawn pins stay in the host's list with type 0 and an empty name. They are kept here
    // too, so a test can tell a withdrawn pin from one that never existed.
    std::vector<std::pair<std::int32_t, QString>> out;
    for (const rig::PublishedPin& p : c.Pins())
        if (p.number >= first) out.emplace_back(static_cast<std::int32_t>(p.type), p.shortName);
    return out;
}

class ParserTest : public StructuresTest {};

TEST_F(ParserTest, PinsFollowTheSchemaAndStalePinsAreWithdrawn) {
    rig::Instance& p = Make(kParser);
    // Before a schema is set there is only the structure input, pin 1. The schema adds the
    // timestamp on pin 2 and the fields from pin 3 on.
    ASSERT_EQ(p.Pins().size(), 1u);
    p.Set(u"FileName", WriteFile("four.schema", QByteArray("struct S : 5 { u8 small u32 count char label[16] "
                                                           "f32 wave[8] { description \"Волна\" } }")));
    using P = jov::PinType;
    const auto t = [](P type) { return static_cast<std::int32_t>(type); };
    // The u8 field `small` gets no pin and leaves no gap: `count` takes pin 3 directly after the
    // timestamp. Pin numbers therefore do not follow field positions when a field is left out.
    EXPECT_EQ(PinsFrom(p, 2), (std::vector<std::pair<std::int32_t, QString>>{{t(P::OUT_DOUBLE), "Timestamp"},
                                                                             {t(P::OUT_SIGNAL), "count"},
                                                                             {t(P::OUT_STRING), "label"},
                                                                             {t(P::OUT_PARRAY), "wave"}}));
    // Schema texts are UTF-8, so descriptions decode as UTF-8; an 8-bit code page would garble Russian ones.
    EXPECT_EQ(p.Pins()[4].description, QStringLiteral("Волна"));
    EXPECT_EQ(p.Pins()[4].kind, jov::kind::kFloat) << "float arrays travel with the kind of a float";
    // Outputs are spread evenly over the height: four of them make five gaps, so the first lies at
    // 1/5.
    EXPECT_FLOAT_EQ(p.Pins()[1].y, 1.0f / 5.0f);
    // 16 for each output and 20 besides: 4 * 16 + 20 = 84. The one-field schema further down has
    // two outputs and gives 52.
    EXPECT_EQ(p.Get(u"Height")->ToInt32(), 84);

    // Refused names change nothing: the extension with another case, an empty name, a missing file.
    for (const QString& name :
         {WriteFile("one.Schema", QByteArray("struct S : 5 { f32 v }")), QString(), Path("missing.schema")}) {
        p.Set(u"FileName", name);
        EXPECT_EQ(p.Get(u"Height")->ToInt32(), 84) << name.toStdString();
    }
    p.Set(u"FileName", WriteFile("one.jschema1", QByteArray("struct S : 5 { f32 v }\nstruct T : 6 { u32 a u32 b }")));
    EXPECT_EQ(p.Get(u"Height")->ToInt32(), 52) << "the first structure of the file";
    const auto pins = PinsFrom(p, 2);
    // Still four entries from pin 2 on. The new schema needs only pins 2 and 3, and the former
    // `label` and `wave` are emptied in place.
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[1], std::make_pair(t(P::OUT_SIGNAL), QStringLiteral("v")));
    EXPECT_EQ(pins[2], std::make_pair(0, QString())) << "withdrawn";
    EXPECT_EQ(pins[3], std::make_pair(0, QString())) << "withdrawn";
}

TEST_F(ParserTest, CheckboxFieldsGiveBooleanOutputs) {
    rig::Instance& p = Make(kParser);
    p.Set(u"FileName", WriteFile("c.schema", QByteArray("struct S : 1 { u32 on { control checkbox } "
                                                        "s32 level { control edit } u64 big f64 real s64 no }")));
    using P = jov::PinType;
    const auto pins = PinsFrom(p, 3);
    // Five fields but four pins, as the s64 field gets none. The checkbox makes the u32 a boolean,
    // while the edit control leaves the s32 a signal; u64 and f64 go out as doubles.
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_EQ(pins[0].first, static_cast<std::int32_t>(P::OUT_BOOL));
    EXPECT_EQ(pins[1].first, static_cast<std::int32_t>(P::OUT_SIGNAL));
    EXPECT_EQ(pins[2].first, static_cast<std::int32_t>(P::OUT_DOUBLE));
    EXPECT_EQ(pins[3].first, static_cast<std::int32_t>(P::OUT_DOUBLE));
}

constexpr std::string_view kValues =
    "struct V : 9 { u32 count s32 delta char label[8] f32 level f32 wave[4] "
    "f64 real u64 big }";

TEST_F(ParserTest, SplitsAValidStructureOntoItsOutputs) {
    const schema::StructureDescription d = ParseSchema(kValues);
    rig::Instance& p = Make(kParser);
    p.Set(u"FileName", WriteFile("v.schema", QByteArray(kValues.data(), std::ssize(kValues))));
    p.Set(u"sHelpString", QStringLiteral("метка"));

    Structure s(d);
    const auto at = [&](int i) { return d.elements[static_cast<std::size_t>(i)].offset; };
    // Above the range of a signed 32-bit number, so reading the field as signed would give a
    // negative value. A float holds 4e9 exactly.
    s.Put(at(0), std::uint32_t{4000000000u});
    s.Put(at(1), std::int32_t{-7});
    // Eight bytes come out as eight characters, one byte each, unlike the UTF-8 of the schema
    // text. Reading on for a zero byte would run into `level`.
    std::memcpy(s.bytes.data() + at(2), "\xCF\xF3\xF1\xEA\xEE\xE2\xFB\xE9", 8);  // no zero byte: the field ends it
    s.Put(at(3), 2.5f);
    for (int i = 0; i < 4; ++i)
        s.Put(at(4) + 4 * i, 0.5f * static_cast<float>(i));
    s.Put(at(5), -1.25);
    // A power of two goes through a double without rounding, so the check can ask for equality.
    s.Put(at(6), std::uint64_t{1} << 60);
    const jov::TimeStamp stamp(1'700'000'000, 500'000'000);
    // The stamp goes into the header before Close(), because the CRC covers the header too;
    // written later it would make the structure invalid.
    stamp.Write(std::span(s.bytes).subspan(jov::kTimeStampOffset, jov::kTimeStampSize));
    const tv::TypedValue value = Typed(s.Close());
    p.SendTyped(1, &value);

    // All seven fields of this schema have pins, so element i goes out on pin 3 + i, behind the
    // timestamp on pin 2.
    ASSERT_NE(p.Last(2), nullptr);
    EXPECT_EQ(p.Last(2)->value, stamp.ToDate());
    EXPECT_EQ(p.Last(3)->AsFloat(), 4e9f);
    EXPECT_EQ(p.Last(3)->kind, jov::kind::kFloat);
    EXPECT_EQ(p.Last(4)->AsFloat(), -7.0f);
    ASSERT_TRUE(p.Last(5)->typed.has_value());
    EXPECT_EQ(*p.Last(5)->typed->Text(), QStringLiteral("Пусковый"));
    EXPECT_EQ(p.Last(6)->AsFloat(), 2.5f);
    EXPECT_EQ(p.Last(7)->Floats(), (std::vector<float>{0, 0.5f, 1, 1.5f}));
    EXPECT_EQ(p.Last(7)->kind, jov::kind::kFloat);
    EXPECT_EQ(p.Last(8)->value, -1.25);
    EXPECT_EQ(p.Last(9)->value, std::ldexp(1.0, 60));
    // The text set as `sHelpString` travels as the label of the value sent.
    EXPECT_EQ(p.Last(9)->label, QStringLiteral("метка"));
}

TEST_F(ParserTest, RefusedStructuresSendNothingAndABadStampOnlyLosesItsOutput) {
    const schema::StructureDescription d = ParseSchema(kValues);
    rig::Instance& p = Make(kParser);
    Structure early(d);
    const tv::TypedValue beforeSchema = Typed(early.Close());
    // Sent while the parser has no schema to split it by, so it has to pass without effect.
    p.SendTyped(1, &beforeSchema);
    p.Set(u"FileName", WriteFile("v.schema", QByteArray(kValues.data(), std::ssize(kValues))));

    Structure s(d);
    s.Put(d.elements[3].offset, 3.0f);
    Bytes damaged = s.Close();
    // Byte 60 lies in the payload and is flipped after Close(), so the stored CRC no longer fits.
    damaged[60] ^= 1;
    schema::StructureDescription other = d;
    // Whole and of the right size, but with type 10 where the schema says 9. The third refused
    // value, 24 bytes, is shorter than a bare frame.
    other.header.type = 10;
    const tv::TypedValue refused[] = {Typed(damaged), Typed(Structure(other).Close()), Typed(Bytes(24, 0))};
    for (const tv::TypedValue& v : refused)
        p.SendTyped(1, &v);
    tv::TypedValue text = tv::TypedValue::FromText(QStringLiteral("x"));
    p.SendTyped(1, &text);
    // Pin 6 carries `level`, which a parser that took one of the refused structures would have
    // sent.
    EXPECT_EQ(p.Last(6), nullptr);

    Structure badStamp(d);
    badStamp.Put(d.elements[3].offset, 3.0f);
    // The nanoseconds word gets the first value that a time stamp refuses. Close() runs
    // afterwards, so the structure itself is valid and the stamp is all that is wrong with it.
    badStamp.Put(jov::kTimeStampOffset + 8, std::uint32_t{1'000'000'000});
    const tv::TypedValue v = Typed(badStamp.Close());
    p.ClearSent();
    p.SendTyped(1, &v);
    // The timestamp output stays silent while the fields are still sent. Sends were cleared just
    // before, so both checks speak of this structure alone.
    EXPECT_EQ(p.Last(2), nullptr);
    ASSERT_NE(p.Last(6), nullptr);
    EXPECT_EQ(p.Last(6)->AsFloat(), 3.0f);
}

// A fixed field after an open array keeps its pin but has no bytes of its own, so it is never sent.
TEST_F(ParserTest, AFieldAfterAnOpenArrayIsNeverSent) {
    constexpr std::string_view text = "struct T : 3 { u32 first f32 tail[] u32 after }";
    rig::Instance& p = Make(kParser);
    p.Set(u"FileName", WriteFile("t.schema", QByteArray(text.data(), std::ssize(text))));
    // All three fields have pins: `first` on 3, `tail` on 4 and `after` on 5.
    ASSERT_EQ(PinsFrom(p, 3).size(), 3u);
    Structure s(ParseSchema(text));
    // The first field starts right after the 40-byte header.
    s.Put(40, std::uint32_t{12});
    const tv::TypedValue v = Typed(s.Close());
    p.SendTyped(1, &v);
    ASSERT_NE(p.Last(3), nullptr);
    EXPECT_EQ(p.Last(3)->AsFloat(), 12.0f);
    EXPECT_EQ(p.Last(5), nullptr);
}

// An open array has no bytes of its own: right behind it lie the footer's size word and CRC, never its value.
TEST_F(ParserTest, AnOpenIntegerArraySendsZero) {
    for (const std::string_view text : {"struct T : 3 { u32 tail[] }", "struct T : 3 { s32 tail[] }"}) {
        // A parser of its own for each text, so that the value on pin 3 cannot be left over from
        // the other one.
        rig::Instance& p = Make(kParser);
        p.Set(u"FileName", WriteFile("open.schema", QByteArray(text.data(), std::ssize(text))));
        const tv::TypedValue v = Typed(Structure(ParseSchema(text)).Close());
        p.SendTyped(1, &v);
        ASSERT_NE(p.Last(3), nullptr) << text;
        // Reading four bytes at the array's offset would send the footer's size word, 48 for a
        // structure without payload.
        EXPECT_EQ(p.Last(3)->AsFloat(), 0.0f) << text;
    }
}

class PackagerTest : public StructuresTest {
protected:
    // The s16 field `code` is in the middle on purpose for these checks: it takes up bytes in the
    // structure but gets no pin, so it shows whether a neighbour's write spills over.
    static constexpr std::string_view kSchema =
        "struct P : 0x22 { char name[16] u32 flags { control checkbox } "
        "f32 samples[8] f64 level s16 code u64 count f32 gain }";
    rig::Instance& Packager() {
        rig::Instance& p = Make(kPackager);
        p.Set(u"FileName", WriteFile("p.schema", QByteArray(kSchema.data(), std::ssize(kSchema))));
        return p;
    }
    // Counts the fields of the schema, not the pins. Fields 0 to 3 are on pins 4 to 7, but after
    // `code`, field 4, the numbers shift: `count` is field 5 on pin 8 and `gain` field 6 on pin 9.
    static std::uint32_t Offset(int field) {
        static const schema::StructureDescription d = ParseSchema(kSchema);
        return d.elements[static_cast<std::size_t>(field)].offset;
    }
    // The structure sent by a pulse.
    static Bytes Pulse(rig::Instance& p) {
        // Clears earlier sends first, so that the structure returned comes from this pulse. If
        // nothing is sent the result is empty, which a check of its size shows.
        p.ClearSent();
        p.SendInt(1, 1, jov::kind::kInteger, QStringLiteral("импульс"));
        return p.Last(2) != nullptr ? BytesOf(*p.Last(2)) : Bytes();
    }
};

TEST_F(PackagerTest, PinsFollowTheSchemaAndOnlyVanishedOnesAreWithdrawn) {
    rig::Instance& p = Packager();
    using P = jov::PinType;
    const auto t = [](P type) { return static_cast<std::int32_t>(type); };
    // Field inputs start at pin 4, after the pulse on pin 1, the structure output on pin 2 and the
    // time on pin 3.
    EXPECT_EQ(PinsFrom(p, 4), (std::vector<std::pair<std::int32_t, QString>>{{t(P::IN_STRING), "name"},
                                                                             {t(P::IN_BOOL), "flags"},
                                                                             {t(P::IN_PARRAY), "samples"},
                                                                             {t(P::IN_DOUBLE), "level"},
                                                                             {t(P::IN_DOUBLE), "count"},
                                                                             {t(P::IN_SIGNAL), "gain"}}));
    // There are eight inputs, the pulse, the time and six fields, so they lie at ninths of the
    // height. Pin 2 is an output and takes no place among them, which is why pin 3 lies at 2/9.
    EXPECT_FLOAT_EQ(p.Pins()[0].y, 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(p.Pins()[2].y, 2.0f / 9.0f);
    EXPECT_FLOAT_EQ(p.Pins()[3].y, 3.0f / 9.0f);
    EXPECT_EQ(p.Get(u"Height")->ToInt32(), 6 * 16 + 4);

    p.Set(u"FileName", WriteFile("two.schema", QByteArray("struct Q : 1 { f32 a f32 b }")));
    EXPECT_EQ(p.Get(u"Height")->ToInt32(), 2 * 16 + 4);
    const auto pins = PinsFrom(p, 4);
    ASSERT_EQ(pins.size(), 6u);
    EXPECT_EQ(pins[1], std::make_pair(t(P::IN_SIGNAL), QStringLiteral("b")));
    // Entries 2 to 5 are pins 6 to 9. Pins 4 and 5 were taken over by `a` and `b`.
    for (std::size_t i = 2; i < 6; ++i)
        EXPECT_EQ(pins[i].first, 0) << "pin " << i + 4 << " withdrawn";
    EXPECT_EQ(p.Pins().back().number, 9) << "no pin beyond the old last one is touched";

    // The field has no name, so the schema is refused. The packager then drops the previous
    // description, where the parser test above kept its pins and height after a refused name.
    p.Set(u"FileName", WriteFile("bad.schema", QByteArray("struct Q : 1 { f32 }")));
    EXPECT_EQ(p.Pins().size(), 9u);
    EXPECT_EQ(p.Get(u"Height")->ToInt32(), 4) << "an unreadable schema leaves the empty one";
    // A pulse still sends a valid length: 40 bytes of header and 8 of footer with no fields
    // between them.
    EXPECT_EQ(Pulse(p).size(), 48u);
}

TEST_F(PackagerTest, FillsFieldsWithinTheirBytesAndSendsOnAPulse) {
    rig::Instance& p = Packager();
    p.SendInt(5, 1);
    p.SendDouble(7, -2.5);
    // Too large for 32 bits, so the check below also shows that the double becomes a full 64-bit
    // integer.
    p.SendDouble(8, 3e12);
    p.Send(9, 0.75f);
    // Sent last, so that bytes beyond their fields would stay: the text would run into the flags and the samples,
    // the samples into the level and the code, which has no pin.
    p.SendText(4, QStringLiteral("Длинное имя, которое не помещается"));
    p.SendFloats(6, std::vector<float>(20, 0.1f));  // twelve too many
    Bytes s = Pulse(p);
    ASSERT_EQ(s.size(), ParseSchema(kSchema).size);
    EXPECT_TRUE(schema::IsStructureValid(s));
    EXPECT_EQ(Get<std::uint32_t>(s, 4), 0x22u);
    // The text is cut at 16 bytes and fills the field to its last one, with no closing zero. A
    // reader has to stop at the field's length.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&s[Offset(0)]), 16),
              QByteArray("\xC4\xEB\xE8\xED\xED\xEE\xE5\x20"
                         "\xE8\xEC\xFF\x2C\x20\xEA\xEE\xF2",
                         16));
    EXPECT_EQ(Get<std::uint32_t>(s, Offset(1)), 1u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Get<float>(s, Offset(2) + 4 * i), 0.1f);
    // Looks at the four bytes right behind the eighth sample, where a ninth would have gone.
    EXPECT_NE(Get<float>(s, Offset(2) + 32), 0.1f) << "the array stops at its field, not at the level's offset";
    EXPECT_EQ(Get<double>(s, Offset(3)), -2.5);
    EXPECT_EQ(Get<std::int16_t>(s, Offset(4)), 0);
    EXPECT_EQ(Get<std::uint64_t>(s, Offset(5)), 3'000'000'000'000u);
    EXPECT_EQ(Get<float>(s, Offset(6)), 0.75f);
    // The label that came with the pulse goes out with the structure.
    EXPECT_EQ(p.Last(2)->label, QStringLiteral("импульс"));

    // A shorter text leaves nothing of the longer one.
    p.SendText(4, QStringLiteral("ab"));
    s = Pulse(p);
    // The length is given because the text holds zeros. The fourteen bytes after "ab" have to be
    // cleared, or the rest of the long name would still be there.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&s[Offset(0)]), 16),
              QByteArray("ab\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));

    p.ClearSent();
    p.SendInt(1, 2);
    p.SendInt(1, 0);
    EXPECT_EQ(p.Last(2), nullptr) << "only the value 1 is a pulse";
}

// A field without a pin after a text keeps its bytes: the text stops at its own eight, not at the next pinned field.
TEST_F(PackagerTest, ATextLeavesTheFieldWithoutAPinAfterIt) {
    constexpr std::string_view text = "struct C : 4 { char name[8] s16 code f32 gain }";
    rig::Instance& p = Make(kPackager);
    p.Set(u"FileName", WriteFile("c.schema", QByteArray(text.data(), std::ssize(text))));
    const schema::StructureDescription d = ParseSchema(text);
    // Sixteen letters for eight bytes. If the text were bounded by `gain`, the next field with a
    // pin, "ij" would land in `code`.
    p.SendText(4, QStringLiteral("abcdefghijklmnop"));
    const Bytes s = Pulse(p);
    ASSERT_EQ(s.size(), d.size);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&s[d.elements[0].offset]), 8), QByteArray("abcdefgh"));
    EXPECT_EQ(Get<std::int16_t>(s, d.elements[1].offset), 0);
}

TEST_F(PackagerTest, StampsWithTheLastTimeAndKeepsThePreviousStampForOneBefore1970) {
    rig::Instance& p = Packager();
    const auto stampOf = [](const Bytes& s) {
        return jov::TimeStamp::Read(std::span(s).subspan(jov::kTimeStampOffset, jov::kTimeStampSize));
    };
    // Without a time the stamp equals a default one, and the structure is sent all the same.
    EXPECT_EQ(stampOf(Pulse(p)), jov::TimeStamp()) << "no time yet";
    p.SendDouble(3, 45000.5);
    // Computed with the same conversion and in the same zone as the packager's own, so the test
    // holds in whatever zone the machine is set to.
    const jov::TimeStamp expected = jov::TimeStamp::FromDate(45000.5);
    EXPECT_EQ(stampOf(Pulse(p)), expected);
    p.SendDouble(3, 0.0);  // keeps the time
    EXPECT_EQ(stampOf(Pulse(p)), expected);
    // Day 20000 lies before day 25569, the epoch, and gives no stamp. The pulse is still answered,
    // with the last good stamp in a valid structure.
    p.SendDouble(3, 20000.0);
    const Bytes early = Pulse(p);
    EXPECT_EQ(stampOf(early), expected);
    EXPECT_TRUE(schema::IsStructureValid(early));
}

// A 4-byte field keeps the 32 bits it received, whatever the sender meant them to be; stored structures rely on it.
TEST_F(PackagerTest, AFourByteFieldStoresTheRawBitsItReceives) {
    constexpr std::string_view text = "struct R : 2 { u32 count f32 level }";
    rig::Instance& p = Make(kPackager);
    p.Set(u"FileName", WriteFile("r.schema", QByteArray(text.data(), std::ssize(text))));
    const schema::StructureDescription d = ParseSchema(text);
    // 2.5 is 1.25 * 2, which is 0x40200000 as a float. A conversion by value would have stored 2
    // instead.
    p.Send(4, 2.5f);  // a float to the integer field
    // Converted by value, 7 would be stored as 0x40E00000, the float 7.0.
    p.SendInt(5, 7);  // an integer to the float field
    const Bytes s = Pulse(p);
    ASSERT_EQ(s.size(), d.size);
    EXPECT_EQ(Get<std::uint32_t>(s, d.elements[0].offset), 0x40200000u) << "the bits of 2.5f";
    EXPECT_EQ(Get<std::uint32_t>(s, d.elements[1].offset), 7u) << "the bits of 7, a tiny subnormal as a float";
}

// Open arrays lie at the footer and a field after one has no bytes: writes to them are dropped.
TEST_F(PackagerTest, NoWriteReachesTheFooterOrTheHeader) {
    constexpr std::string_view text = "struct T : 3 { u32 first f32 tail[] u32 after }";
    rig::Instance& p = Make(kPackager);
    p.Set(u"FileName", WriteFile("t.schema", QByteArray(text.data(), std::ssize(text))));
    // The state before the writes. No time is ever sent here, so both structures carry the same
    // stamp and can be compared whole, header and CRC included.
    const Bytes before = Pulse(p);
    p.SendFloats(5, {1, 2, 3, 4});
    // Pin 6 is `after`. If this value or the floats were written at the field's offset, they would
    // overwrite the footer.
    p.SendInt(6, 0x7777);
    const Bytes after = Pulse(p);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(schema::IsStructureValid(after));
}

}  // namespace
