// What the AM, FM, saw and noise generators write to their unit and hand to the superposition: the full write of
// each in its own order, the saw's and the noise's typed parameters, remote mode, and persistence. A recording
// program stands in for the generator unit.
#include "tests/components/generators/unit_recording.h"

#include <bit>
#include <vector>

namespace {

using namespace unit_recording;

using WaveWrites = GeneratorUnitTest;

// SetSignal is called twice per generator: once stopped, when it must do nothing, and once
// running, when the recorded index and value pairs must match in order and not merely as a set.
TEST_F(WaveWrites, SetSignalMakesTheFullWriteInEachGeneratorsOrder) {
    struct Case {
        const char* progId;
        std::vector<tv::Variant> args;
        Writes writes;
    };
    // A block opens with the address (126 while the serial number is 0), then the signal's code at
    // index 0. The parameters follow in the order written, not by ascending index: AM sends 23,
    // 25, 24, 26, which is carrier, modulation, level, depth. The saw takes its cyclic flag before
    // its type but writes the type (34) first. Noise writes 256 twice, before its parameters and
    // again before 255.
    const Case cases[] = {
        {"JOV.GeneratorAM.1",
         {2000.0f, 10.0f, 0.5f, 0.3f},
         {{126, 0}, {0, 9}, {23, 2000}, {25, 10}, {24, 0.5}, {26, 0.3f}, {256, 0}, {255, 0}}},
        {"JOV.GeneratorCHM.1",
         {2000.0f, 10.0f, 0.5f, 0.3f},
         {{126, 0}, {0, 10}, {27, 2000}, {29, 10}, {28, 0.5}, {30, 0.3f}, {256, 0}, {255, 0}}},
        // The boolean as it came: true is -1.
        {"JOV.GeneratorSaw.1",
         {10.0f, 1.0f, 0.0f, tv::VBool(true), std::int32_t{2}},
         {{126, 0}, {0, 11}, {31, 10}, {32, 1}, {33, 0}, {34, 2}, {35, -1}, {256, 0}, {255, 0}}},
        {"JOV.GeneratorNoise.1",
         {20.0f, 2000.0f, 0.5f, QStringLiteral("Белый")},
         {{126, 0}, {0, 3}, {256, 0}, {13, 20}, {14, 2000}, {12, 0.5}, {15, 0}, {256, 0}, {255, 0}}},
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        c.Call(u"SetSignal", k.args);
        EXPECT_FALSE(c.Get(u"Activate")->ToBool().value_or(true)) << k.progId << ": ignored while stopped";
        Run();
        // Only the length can be compared here: the ignored call left the generator's own values
        // in place, so the run start need not carry those of k.args. Take also empties the
        // recording, which leaves the next check with SetSignal's writes alone.
        EXPECT_EQ(Take().size(), k.writes.size()) << k.progId << ": the run start writes the same block";
        c.Call(u"SetSignal", k.args);
        EXPECT_EQ(Take(), k.writes) << k.progId;
        c.Call(u"DeleteSignal");
        EXPECT_EQ(Take(), (Writes{{127, 0}})) << k.progId;
        EXPECT_FALSE(c.Get(u"Activate")->ToBool().value_or(true));
        // The next case needs a stopped program again, or its first SetSignal would act instead of
        // being ignored.
        rig_.Run(false);
        rig_.Destroy(&c);
    }
}

// Both generators write into one recording, so the expected list also fixes the order across them:
// AM's two writes, then FM's.
TEST_F(WaveWrites, ChangesWhileRunningAreWrittenAtTheirIndices) {
    rig::Instance& am = Make("JOV.GeneratorAM.1");
    rig::Instance& fm = Make("JOV.GeneratorCHM.1");
    Run();
    Take();
    am.Set(u"Depth", 0.00001f);  // any change from 0 passes the tolerance
    // No write at 23 is expected. With the tolerance of 5e-5 times the sum of old and new value,
    // the limit is 5e-5 × (1000 + 1000.04), about 0.1, and the change is only 0.04.
    am.Set(u"CentralFrequency", 1000.04f);
    am.SendBits(3, std::bit_cast<std::uint32_t>(5.0f), jov::kind::kFloat);
    fm.Set(u"Level", 2.0f);
    fm.SendBits(5, std::bit_cast<std::uint32_t>(0.1f), jov::kind::kFloat);
    // Pin 6 is the on switch of this generator. Any start from here yields the pair 256, 255,
    // without the parameters being written again.
    fm.SendInt(6, -1);
    EXPECT_EQ(Take(), (Writes{{26, 0.00001f}, {25, 5}, {28, 2}, {30, 0.1f}, {256, 0}, {255, 0}}));
}

// The type is kept as a number: 0 rising, 1 falling, 2 triangular. The property takes and returns
// text and writes only a change, while the pin takes a number and writes even when the type stays
// the same.
TEST_F(WaveWrites, TheSawTypeAndCyclicFlag) {
    rig::Instance& c = Make("JOV.GeneratorSaw.1");
    Run();
    Take();
    c.Set(u"PilaType", QStringLiteral("треугольный"));  // any text but the two others is triangular
    EXPECT_EQ(c.Get(u"PilaType")->ToText(), QStringLiteral("Треугольный"));
    c.Set(u"PilaType", QStringLiteral("Ниспадающий"));
    c.Set(u"PilaType", QStringLiteral("Ниспадающий"));   // no change, no write
    c.Send(6, 1.9f);                                     // truncated
    c.Send(6, std::numeric_limits<float>::quiet_NaN());  // no type: the stored one again
    c.Set(u"Cyclic", tv::VBool::FromRaw(-1));            // already cyclic
    c.Set(u"Cyclic", tv::VBool(false));
    c.SendInt(5, -1);  // the raw integer
    // Traced: the unknown text gives 2 and the falling saw 1, its repetition nothing. The pin then
    // gives 1 for 1.9 and 1 again for the NaN. Putting -1 on a cyclic saw writes nothing, false
    // writes 0, and the pin's -1 goes out unchanged.
    EXPECT_EQ(Take(), (Writes{{34, 2}, {34, 1}, {34, 1}, {34, 1}, {35, 0}, {35, -1}}));
    EXPECT_EQ(c.Get(u"PilaType")->ToText(), QStringLiteral("Ниспадающий"));
    EXPECT_EQ(c.Get(u"Cyclic"), tv::Variant(tv::VBool::FromRaw(-1))) << "as the pin gave it";
    // The flag is already true as -1, yet the put still replaces the stored value with 1.
    c.Set(u"Cyclic", tv::VBool(true));
    EXPECT_EQ(c.Get(u"Cyclic"), tv::Variant(tv::VBool::FromRaw(1))) << "a put stores 1";
    c.Set(u"PilaType", QStringLiteral("Нарастающий"));
    EXPECT_EQ(c.Get(u"PilaType")->ToText(), QStringLiteral("Нарастающий"));
}

// The types are numbered 0 white, 1 band, 2 pink and 3 deterministic, and a text that matches none
// of the names ends as 3.
TEST_F(WaveWrites, TheNoiseTypeByTextOnItsPin) {
    rig::Instance& c = Make("JOV.GeneratorNoise.1");
    Run();
    Take();
    c.SendText(5, QStringLiteral("Розовый"));
    c.SendText(5, QStringLiteral("Розовый"));   // the same text is sent again
    c.Set(u"Type", QStringLiteral("Розовый"));  // the property writes only a change
    tv::TypedValue number;
    number.kind = jov::kind::kElementRecord;
    number.payload = 1.0f;
    c.SendTyped(5, &number);  // not a text: the type stays and is sent
    c.SendTyped(5, nullptr);
    c.Set(u"Type", QStringLiteral("нет такого"));
    // The four 2s come from the pin: two texts, the record and the null pointer. Setting the
    // property to the type already held adds nothing between them, and the unknown name gives the
    // closing 3.
    EXPECT_EQ(Take(), (Writes{{15, 2}, {15, 2}, {15, 2}, {15, 2}, {15, 3}}));
    EXPECT_EQ(c.Get(u"Type")->ToText(), QStringLiteral("Детерминированный"));
    c.Set(u"Type", QStringLiteral("Полосовой"));
    EXPECT_EQ(c.Get(u"Type")->ToText(), QStringLiteral("Полосовой"));
}

TEST_F(WaveWrites, RemoteModeHandsTheParametersToTheMatchingInput) {
    struct Case {
        const char* progId;
        std::int32_t superpositionPin;
        Codes codes;
    };
    // The codes are listed in the order they are fired on entering remote mode, with the on flag
    // last. The saw sends its cyclic flag (54) before its type (53), the reverse of the order in
    // which it writes to the unit.
    const Case cases[] = {
        {"JOV.GeneratorAM.1", 10, {{41, 1000}, {42, 1}, {40, 1}, {43, 0}, {44, 1}}},
        {"JOV.GeneratorCHM.1", 11, {{46, 1000}, {47, 1}, {45, 1}, {48, 0}, {49, 1}}},
        // Cyclic arrived as -1 and travels as 1.0.
        {"JOV.GeneratorSaw.1", 12, {{51, 100}, {50, 1}, {52, 0}, {54, 1}, {53, 0}, {55, 1}}},
        {"JOV.GeneratorNoise.1", 4, {{12, 0}, {13, 1000}, {10, 1}, {11, 0}, {14, 1}}},
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        rig::Instance& elsewhere = Make("JOV.Sum.1");
        rig::Instance& partner = Make("JOV.Sum.1");
        // This superposition is connected first, but on an input for another kind of signal. The
        // handle check below fails if the generator takes the first connection instead of the one
        // whose pin matches.
        rig_.Connect(c, 1, elsewhere, 2);
        rig_.Connect(c, 1, partner, k.superpositionPin);
        c.Set(u"Activate", tv::VBool(true));
        if (QByteArray(k.progId) == "JOV.GeneratorSaw.1") c.SendInt(5, -1);
        // Code 100 with value 1 enters remote mode, and the current parameters are handed over at
        // once. Activate and the saw's flag must therefore be set before this call to appear in
        // the list.
        c.Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
        EXPECT_EQ(Remote(c), k.codes) << k.progId;
        for (const rig::Event* e : c.EventsOf(jov::event::kChangeGenParam))
            EXPECT_EQ(e->args[0].ToInt32(), static_cast<std::int32_t>(partner.Scheme().Handle()));

        // Then the unit is left alone, and a change travels as one event.
        Run();
        c.Set(u"Level", 0.25f);
        EXPECT_TRUE(Take().empty()) << k.progId;
        EXPECT_EQ(Remote(c).back().second, 0.25f) << k.progId;
        rig_.Run(false);
        for (rig::Instance* i : {&c, &elsewhere, &partner})
            rig_.Destroy(i);
    }

    // The typed parameters go as their values; the noise's text as its type.
    rig::Instance& saw = Make("JOV.GeneratorSaw.1");
    rig::Instance& noise = Make("JOV.GeneratorNoise.1");
    // Neither generator has a superposition connected, so entering remote mode adds no codes, and
    // the lists below hold just the later changes.
    for (rig::Instance* c : {&saw, &noise})
        c->Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
    saw.Send(6, 2.5f);
    saw.Set(u"Cyclic", tv::VBool(false));
    saw.SendInt(5, 5);
    noise.SendText(5, QStringLiteral("Полосовой"));
    noise.Set(u"Type", QStringLiteral("Белый"));
    // 2.5 is truncated to type 2, and the integer 5 on the cyclic pin travels as 1, since the flag
    // is handed over as a truth value and not as the raw integer.
    EXPECT_EQ(Remote(saw), (Codes{{53, 2}, {54, 0}, {54, 1}}));
    EXPECT_EQ(Remote(noise), (Codes{{11, 1}, {11, 0}}));
    EXPECT_TRUE(Take().empty());
}

TEST_F(WaveWrites, SettingsSurviveSavingAndOpening) {
    struct Case {
        const char* progId;
        std::vector<std::pair<const char16_t*, tv::Variant>> settings;
        // True for the generators whose number and serial number are read only from projects newer
        // than the first version.
        bool keepsDeviceOnlyFromTheSecondVersion;
    };
    const Case cases[] = {
        {"JOV.GeneratorAM.1",
         {{u"CentralFrequency", 1500.0f}, {u"ModFrequency", 3.0f}, {u"Level", 0.5f}, {u"Depth", 0.4f}, {u"Number", 1}},
         false},
        {"JOV.GeneratorCHM.1",
         {{u"CentralFrequency", 800.0f}, {u"ModFrequency", 7.0f}, {u"Level", 2.0f}, {u"Depth", 0.1f}, {u"Number", 2}},
         false},
        {"JOV.GeneratorSaw.1",
         {{u"Frequency", 25.0f},
          {u"Level", 3.0f},
          {u"Shift", -1.0f},
          {u"PilaType", QStringLiteral("Ниспадающий")},
          {u"Cyclic", tv::VBool(false)},
          {u"Number", 1},
          {u"SerialNumber", 12}},
         true},
        {"JOV.GeneratorNoise.1",
         {{u"StartFrequency", 20.0f},
          {u"EndFrequency", 5000.0f},
          {u"Level", 0.3f},
          {u"Type", QStringLiteral("Розовый")},
          {u"Number", 1},
          {u"SerialNumber", 12}},
         true},
    };
    for (const Case& k : cases) {
        rig::Instance& c = Make(k.progId);
        for (const auto& [name, value] : k.settings)
            c.Set(name, value);
        c.Set(u"Activate", tv::VBool(true));
        rig::Instance& loaded = rig_.SaveAndOpen(c);
        // The comparison is between whole variants, so a value that came back equal but as another
        // type would fail too.
        for (const auto& [name, value] : k.settings)
            EXPECT_EQ(loaded.Get(name), value) << k.progId << " " << QString::fromUtf16(name).toStdString();
        EXPECT_TRUE(loaded.Get(u"Activate")->ToBool().value_or(false)) << k.progId;

        if (k.keepsDeviceOnlyFromTheSecondVersion) {
            // A project of the first version: the signal, but neither generator number nor serial number.
            tv::PropertyStream stream = Saved(c);
            // The version is the first entry of the stream. Changing it alone makes the same saved
            // data open as a first-version project.
            stream.entries.front().value = tv::Variant(std::int32_t{0x10000});
            rig::Instance& old = Opened(k.progId, stream);
            EXPECT_EQ(old.Get(k.settings.front().first), k.settings.front().second) << k.progId;
            // The block was saved with Number 1 and SerialNumber 12, so the zeros show that the
            // version decides what is read.
            EXPECT_EQ(old.Get(u"Number")->ToInt32(), 0) << k.progId;
            EXPECT_EQ(old.Get(u"SerialNumber")->ToInt32(), 0) << k.progId;
        }
    }
}

}  // namespace
