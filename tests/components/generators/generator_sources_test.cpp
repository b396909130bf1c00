// The input generator, the file generator and the superposition: what they write to the generator unit, with a
// recording program in its place, and what they tell the generators they hold in remote mode.
#include "tests/components/generators/unit_recording.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace unit_recording;
using tv::server::Server;

// The unit answers the address write with the output it plays.
class SourceWrites : public GeneratorUnitTest {
protected:
    SourceWrites() { record_.answers = true; }

    // Replaces the whole list rather than adding to it: the old entries are removed, the new ones
    // filled in and then applied. The position in the vector matters, because the input generator
    // writes a channel as its index in this list and not as its id.
    static void PushChannels(rig::Instance& c, const std::vector<std::pair<QString, std::int32_t>>& channels) {
        c.Call(u"removeAllChannels");
        for (const auto& [name, id] : channels)
            c.Call(u"fillChannels", {id, name, QStringLiteral("V"), 25000.0f, 0.1f, std::int32_t{0}});
        c.Call(u"applyChannels");
    }
    // The codes of event 151, with their texts.
    static std::vector<std::tuple<std::int32_t, float, QString>> Remote(rig::Instance& c) {
        // A missing or unconvertible argument becomes -1 or an empty text, so it shows up as a
        // mismatch instead of ending the test. The events are not cleared here, so a test compares
        // the whole sequence reported so far.
        std::vector<std::tuple<std::int32_t, float, QString>> codes;
        for (const rig::Event* e : c.EventsOf(jov::event::kChangeGenParam))
            codes.emplace_back(e->args[1].ToInt32().value_or(-1), e->args[2].ToFloat().value_or(-1),
                               e->args[3].ToText().value_or(QString()));
        return codes;
    }
};

TEST_F(SourceWrites, TheFileGeneratorWritesItsFileOnlyWhenOn) {
    rig::Instance& c = Make("JOV.GeneratorFile.1");
    c.Set(u"FileName", QStringLiteral("/data/a.ana"));
    c.Set(u"Amplify", 2.5f);
    Run();
    // The settings made before the start are held back: neither the gain under 70 nor the name
    // under 72 goes out while the generator is off.
    EXPECT_EQ(Take(), (Writes{{126, 0}, {128, 0}, {127, 0}})) << "switched off, only the off codes";

    // Switched on while running, it writes everything, so the file plays.
    c.Set(u"Activate", tv::VBool(true));
    // The order is the output's number, the kind (7 is the file generator), gain, cycle, file
    // name, then the two on codes. The name itself travels as a text beside code 72, whose number
    // stays 0.
    EXPECT_EQ(record_.writes, (Writes{{126, 0}, {0, 7}, {70, 2.5}, {71, 1}, {72, 0}, {256, 0}, {255, 0}}));
    EXPECT_EQ(record_.texts, (std::vector<std::pair<std::int32_t, QString>>{{72, QStringLiteral("/data/a.ana")}}));
    Take();

    c.Set(u"Cycle", tv::VBool(false));
    c.Set(u"Amplify", 2.50001f);  // within the tolerance
    // Inputs take the same settings as the properties: 3 the gain, sent as the bits of a float, 2
    // the file name and 5 the switch.
    c.SendBits(3, std::bit_cast<std::uint32_t>(0.5f), jov::kind::kFloat);
    c.SendText(2, QStringLiteral("/data/b.ana"));
    c.SendInt(5, 0);
    // A single change writes just its own code, without selecting the kind again. The gain of
    // 2.50001 differs from 2.5 by 0.00001 and leaves no entry, while switching off gives two.
    EXPECT_EQ(record_.writes, (Writes{{71, 0}, {70, 0.5}, {72, 0}, {128, 0}, {127, 0}}));
    EXPECT_EQ(record_.texts, (std::vector<std::pair<std::int32_t, QString>>{{72, QStringLiteral("/data/b.ana")}}));
    Take();

    // Number waits for the next full write; SetSignal makes one, DeleteSignal only switches the output off.
    c.Set(u"Number", 1);
    EXPECT_TRUE(Take().empty());
    c.Call(u"SetSignal", {QStringLiteral("/data/c.ana"), 3.0f, tv::VBool(true)});
    // The number set earlier appears here, as 126 with 1. The cycle flag goes out as its raw
    // value: the default gave 1 above, and the true passed to SetSignal gives -1.
    EXPECT_EQ(Take(), (Writes{{126, 1}, {0, 7}, {70, 3}, {71, -1}, {72, 0}, {256, 0}, {255, 0}}));
    c.Call(u"DeleteSignal");
    // Code 128, which came before 127 when input 5 switched the generator off, is absent here.
    EXPECT_EQ(Take(), (Writes{{127, 0}}));
    EXPECT_FALSE(c.Get(u"Activate")->ToBool().value_or(true));
}

TEST_F(SourceWrites, TheFileNameIsResolvedAgainstTheCurrentFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString work = QDir(root.path()).absoluteFilePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(work));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    const QString parent = QDir(root.path()).absolutePath();

    rig::Instance& c = Make("JOV.GeneratorFile.1");
    // The generator has to be on and running, since a name set while it is off is not written.
    c.Set(u"Activate", tv::VBool(true));
    Run();
    // A bare name, with or without one leading backslash, is placed in the current folder, and a
    // leading ".." is resolved from there. A relative name with a subfolder, as in the last case,
    // merely gets its separators turned and stays relative. A leading forward slash already means
    // an absolute path.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("C:\\signals\\a.ana"), QStringLiteral("/signals/a.ana")},  // a drive is taken from the root
        {QStringLiteral("/signals/a.ana"), QStringLiteral("/signals/a.ana")},
        {QStringLiteral("a.ana"), work + QStringLiteral("/a.ana")},
        {QStringLiteral("\\a.ana"), work + QStringLiteral("/a.ana")},
        {QStringLiteral("\\sub\\a.ana"), work + QStringLiteral("/sub/a.ana")},
        {QStringLiteral("\\\\server\\share\\a.ana"), QStringLiteral("//server/share/a.ana")},  // a network name
        {QStringLiteral("..\\a.ana"), parent + QStringLiteral("/a.ana")},
        {QStringLiteral("sub\\a.ana"), QStringLiteral("sub/a.ana")},
    };
    for (const auto& [typed, sent] : cases) {
        Take();
        c.Set(u"FileName", typed);
        // The record is emptied before each name, so one text means one write. The first two names
        // resolve to the same path, yet the second is still written.
        ASSERT_EQ(record_.texts.size(), 1u) << typed.toStdString();
        EXPECT_EQ(record_.texts[0].second, sent) << typed.toStdString();
    }
    // The current folder belongs to the whole process, so a later test would otherwise resolve its
    // relative names against the temporary folder.
    QDir::setCurrent(previous);
}

TEST_F(SourceWrites, TheFileGeneratorReportsToTheSuperpositionAndSurvivesSaving) {
    rig::Instance& c = Make("JOV.GeneratorFile.1");
    rig::Instance& partner = Make("JOV.Sum.1");
    rig_.Connect(c, 1, partner, 8);
    c.Set(u"FileName", QStringLiteral("/data/a.ana"));
    c.Set(u"Amplify", 4.0f);
    // Code 100 switches remote mode: 1 enters it and 0 leaves it. The test calls it by hand
    // because the partner is a plain sum and not the superposition.
    c.Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
    c.Set(u"FileName", QStringLiteral("b.ana"));
    c.Set(u"Cycle", tv::VBool(false));
    c.SendInt(5, 1);
    using Reported = std::vector<std::tuple<std::int32_t, float, QString>>;
    // The first four entries are the full state handed over on entering: name, gain, cycle and on
    // flag. The last three are the changes made afterwards, one entry for each. What was set
    // before entering is reported once, as part of that state.
    EXPECT_EQ(Remote(c), (Reported{{34, 0, QStringLiteral("/data/a.ana")},
                                   {32, 4, {}},
                                   {33, 1, {}},
                                   {35, 0, {}},
                                   {34, 0, QStringLiteral("b.ana")},  // later names go as typed
                                   {33, 0, {}},
                                   {35, 1, {}}}));
    Run();
    EXPECT_TRUE(Take().empty()) << "in remote mode the unit is left alone";

    c.Set(u"Number", 2);  // ignored in remote mode
    // Remote mode has to end first, or the number 3 would be ignored like the 2 before it.
    c.Call(u"OnChangeGenParam", {std::int32_t{100}, 0.0f, QString()});
    c.Set(u"Number", 3);
    c.Set(u"SerialNumber", 9);
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_EQ(loaded.Get(u"FileName")->ToText(), QStringLiteral("b.ana"));
    EXPECT_FLOAT_EQ(loaded.Get(u"Amplify")->ToFloat().value_or(0), 4.0f);
    EXPECT_FALSE(loaded.Get(u"Cycle")->ToBool().value_or(true));
    EXPECT_TRUE(loaded.Get(u"Activate")->ToBool().value_or(false));
    EXPECT_EQ(loaded.Get(u"Number")->ToInt32(), 3);
    EXPECT_EQ(loaded.Get(u"SerialNumber")->ToInt32(), 9);
}

TEST_F(SourceWrites, TheInputGeneratorFollowsItsChannelByName) {
    rig::Instance& c = Make("JOV.GeneratorInput.1");
    PushChannels(c, {{QStringLiteral("A"), 11}, {QStringLiteral("B"), 12}, {QStringLiteral("C"), 13}});
    c.Set(u"Coefficient", 0.5f);
    c.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral("b;"));  // names are matched without case
    Run();
    // Code 43 carries B's index in the list, 1, and not its id. The 12 after code 0 selects the
    // input generator's kind and merely equals the id that B has here.
    EXPECT_EQ(Take(), (Writes{{0, 12}, {126, 0}, {43, 1}, {44, 0.5}, {128, 0}, {127, 0}}));
    ASSERT_NE(c.Last(1), nullptr);
    EXPECT_EQ(c.Last(1)->label, QStringLiteral("Generator 1;"));
    EXPECT_EQ(c.Last(1)->kind, jov::kind::kLabelledText);

    c.Set(u"Activate", tv::VBool::FromRaw(-1));
    c.SendBits(3, std::bit_cast<std::uint32_t>(0.50001f), jov::kind::kFloat);  // within the tolerance
    c.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral("C"));
    c.SendInt(2, 0, jov::kind::kLabelledText, QStringLiteral("нет такого"));
    // Channel and gain were already written while the generator was off, so switching on adds just
    // the two on codes, unlike the file generator's full write. C gives index 2, with or without a
    // semicolon after the name, and the unknown name gives no write.
    EXPECT_EQ(Take(), (Writes{{256, 0}, {255, 0}, {43, 2}}));

    // A channel that moves in the list is followed by its name.
    PushChannels(c, {{QStringLiteral("C"), 13}, {QStringLiteral("A"), 11}});
    // C moves from index 2 to 0, so the index is written again although the selection did not
    // change. It also shows that the unknown name did not replace C.
    EXPECT_EQ(Take(), (Writes{{43, 0}}));

    // Linked into the superposition, it reports its channel, gain and on flag there instead.
    rig::Instance& partner = Make("JOV.Sum.1");
    rig_.Connect(c, 1, partner, 13);
    c.Call(u"OnChangeGenParam", {std::int32_t{100}, 1.0f, QString()});
    c.Set(u"Coefficient", 2.0f);
    c.Set(u"Number", 5);
    using Reported = std::vector<std::tuple<std::int32_t, float, QString>>;
    // The handover gives C's index 0, the gain and the on flag, where the raw -1 set earlier is
    // reported as 1. The gain is exactly 0.5, so the 0.50001 within the tolerance was dropped and
    // not stored. The number set in remote mode leaves no entry.
    EXPECT_EQ(Remote(c), (Reported{{56, 0, {}}, {57, 0.5f, {}}, {58, 1, {}}, {57, 2, {}}}));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(c.Get(u"Number")->ToInt32(), 0);
    c.Call(u"OnChangeGenParam", {std::int32_t{100}, 0.0f, QString()});

    // Its exchange keeps nothing of its own; the project file keeps its properties by name.
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_FLOAT_EQ(loaded.Get(u"Coefficient")->ToFloat().value_or(0), 2.0f);
    EXPECT_TRUE(loaded.Get(u"Activate")->ToBool().value_or(false));
}

TEST_F(SourceWrites, TheMenuMovesTheInputGeneratorsAddress) {
    rig::Instance& c = Make("JOV.GeneratorInput.1");
    PickItem questions;
    tv::Questions::Install(&questions);
    rig_.SetGeneratorCount(3);
    c.Set(u"SerialNumber", 5);
    c.Set(u"DeviceType", QStringLiteral("JOV 220"));
    c.Set(u"IdentModify", 0);
    // The menu's answers start at 1001 for output 0, so 1002 picks output 1. Three outputs give
    // the three entries expected below.
    questions.answer = 1002;
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(questions.shown.size(), 3u);
    EXPECT_EQ(c.Get(u"Number")->ToInt32(), 1);
    EXPECT_EQ(c.Get(u"IdentModify")->ToInt32(), 1);
    Run();
    ASSERT_GE(record_.writes.size(), 2u);
    // The address packs the number, the serial number times 65536, a device code times 256 and the
    // constant 100. Output 1 of serial number 5 with code 16 gives 1 + 327680 + 4096 + 100 =
    // 331877. It stands second, after the kind, where the plain number under 126 stood.
    EXPECT_EQ(record_.writes[1], (Write{125, 1 + 5 * 65536 + 16 * 256 + 100}));
}

class Superposition : public SourceWrites {
protected:
    // The superposition's full write of kinds 1 to 13 with nothing reported: each kind selected and switched off.
    static bool WritesKindInOrder(const Writes& writes) {
        std::vector<std::int32_t> kinds;
        for (const Write& w : writes)
            if (w.first == 0) kinds.push_back(static_cast<std::int32_t>(w.second));
        // The comparison also proves that there was exactly one full write: two in the record
        // would give 26 kinds and fail.
        return kinds == std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    }
    // The writes between selecting a kind and switching it on or off.
    static Writes Block(const Writes& writes, std::int32_t kind) {
        Writes block;
        bool in = false;
        for (const Write& w : writes) {
            // Selecting another kind ends the block, so values of a neighbour cannot slip in. A
            // kind that was never selected gives an empty result.
            if (w.first == 0) in = static_cast<std::int32_t>(w.second) == kind;
            if (in) block.push_back(w);
            // Stopping after the first on or off code keeps the block of a second full write from
            // being appended. The closing 255 of the whole write stays outside too.
            if (in && (w.first == 256 || w.first == 128)) break;
        }
        return block;
    }
};

TEST_F(Superposition, LinkedGeneratorsHandOverAndAreWrittenAfterAPause) {
    rig::Instance& all = Make("JOV.GeneratorAll.1");
    Run();
    Writes first = Take();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), (Write{126, 0}));
    EXPECT_TRUE(WritesKindInOrder(first));
    EXPECT_EQ(Block(first, 1), (Writes{{0, 1}, {1, 0}, {2, 0}, {5, 0}, {128, 0}}));
    EXPECT_EQ(Block(first, 7), (Writes{{0, 7}, {70, 0}, {71, 0}, {72, 0}, {128, 0}}));
    EXPECT_EQ(Block(first, 12), (Writes{{0, 12}, {35, 0}, {36, 0}, {128, 0}}));
    // The output as a whole is switched on even though all its kinds are off.
    EXPECT_EQ(first.back(), (Write{255, 0}));

    rig::Instance& sine = Make("JOV.GeneratorSinus.1");
    sine.Set(u"Frequency", 50.0f);
    sine.Set(u"Activate", tv::VBool(true));
    rig::Instance& file = Make("JOV.GeneratorFile.1");
    rig_.Connect(sine, 1, all, 2);
    rig_.Connect(file, 1, all, 2);  // not a sine: stays autonomous
    // Seven ticks of 20 ms make 140 ms, so 139 ms is the last moment without a write and the next
    // millisecond brings it.
    rig_.Wait(139);
    EXPECT_TRUE(Take().empty()) << "the write waits for seven ticks of 20 ms";
    rig_.Wait(1);
    Writes writes = Take();
    EXPECT_EQ(Block(writes, 1), (Writes{{0, 1}, {1, 50}, {2, 1}, {5, 0}, {256, 0}}));
    EXPECT_TRUE(Remote(file).empty());

    // Changes 10 ms apart give one write, once they pause.
    sine.Set(u"Level", 2.0f);
    rig_.Wait(10);
    sine.Set(u"Level", 3.0f);
    rig_.Wait(200);
    writes = Take();
    // The 200 ms cover the 140 ms pause after the second change. One pass through the kinds means
    // one write, and it carries the later level, 3.
    EXPECT_TRUE(WritesKindInOrder(writes));
    EXPECT_EQ(Block(writes, 1), (Writes{{0, 1}, {1, 50}, {2, 3}, {5, 0}, {256, 0}}));

    // Let go, the sine drives its own unit again and leaves the sum.
    rig_.Disconnect(sine, 1, all, 2);
    // No wait comes before this: letting go is written at once, without the pause. The frequency
    // and level stay in the block, and just its last code turns from on to off.
    writes = Take();
    EXPECT_EQ(Block(writes, 1), (Writes{{0, 1}, {1, 50}, {2, 3}, {5, 0}, {128, 0}}));
    rig_.Run(false);
    Take();
    Run();
    EXPECT_THAT(Take(), ::testing::Contains(Write{1, 50})) << "the sine writes its own unit";
}

TEST_F(Superposition, TheSweepsGetTheirDurationAsComputed) {
    rig::Instance& all = Make("JOV.GeneratorAll.1");
    Run();
    Take();
    // This empties the record, so it can be asked once after each wait. A block without code 7
    // gives -1, which matches neither expected duration.
    const auto duration = [&](std::int32_t kind) {
        const Writes block = Block(Take(), kind);
        const auto at = std::find_if(block.begin(), block.end(), [](const Write& w) { return w.first == 7; });
        return at != block.end() ? at->second : -1.0;
    };
    // Linear: (end - start) / rate; logarithmic: octaves over octaves a minute.
    for (auto [code, value] : {std::pair{17, 100.0f}, {18, 1100.0f}, {19, 50.0f}})
        all.Call(u"OnChangeGenParam", {std::int32_t{code}, value, QString()});
    rig_.Wait(200);
    const Writes linear = Take();
    // From 100 to 1100 at 50 a second takes (1100 - 100) / 50 = 20 seconds, the value under code
    // 7.
    EXPECT_EQ(Block(linear, 4), (Writes{{0, 4}, {1, 100}, {6, 1100}, {2, 0}, {3, 0}, {4, 50}, {7, 20}, {128, 0}}));
    EXPECT_EQ(Block(linear, 11), (Writes{{0, 11}, {31, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {128, 0}}));
    for (auto [code, value] : {std::pair{23, 10.0f}, {24, 640.0f}, {25, 2.0f}})
        all.Call(u"OnChangeGenParam", {std::int32_t{code}, value, QString()});
    rig_.Wait(200);
    // From 10 to 640 is a factor of 64, or 6 octaves. At 2 octaves a minute that is 3 minutes,
    // written as 180 seconds.
    EXPECT_NEAR(duration(5), 180.0, 1e-4);
    // A start at 0 makes the logarithmic duration infinite, written as it is.
    all.Call(u"OnChangeGenParam", {std::int32_t{23}, 0.0f, QString()});
    rig_.Wait(200);
    EXPECT_TRUE(std::isinf(duration(5)));
}

TEST_F(Superposition, TheNumberStaysWithinTheOutputsAndTheMenuMovesTheAddress) {
    rig::Instance& all = Make("JOV.GeneratorAll.1");
    Run();
    Take();
    rig_.SetGeneratorCount(4);
    all.Set(u"Number", 4);
    EXPECT_EQ(all.Get(u"Number")->ToInt32(), 3);
    // With 4 outputs the highest number is 3. Unlike the file generator, the superposition writes
    // a changed number at once, and as this single code.
    EXPECT_EQ(Take(), (Writes{{126, 3}}));
    all.Set(u"Number", -2);
    EXPECT_EQ(all.Get(u"Number")->ToInt32(), 0);
    EXPECT_EQ(Take(), (Writes{{126, 0}}));

    PickItem questions;
    tv::Questions::Install(&questions);
    all.Set(u"SerialNumber", 2);
    all.Set(u"DeviceType", QStringLiteral("JOV 210"));
    EXPECT_TRUE(Take().empty());
    all.Set(u"IdentModify", 0);
    questions.answer = 1003;
    all.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(all.Get(u"Number")->ToInt32(), 2);
    EXPECT_EQ(all.Get(u"IdentModify")->ToInt32(), 1);
    // A changed address goes out with the full write at the start, so the unit is stopped and run
    // again.
    rig_.Run(false);
    Take();
    Run();
    ASSERT_FALSE(record_.writes.empty());
    // Here the address leads the write: 2 + 131072 + 2560 + 100 = 133734, with 10 as the code for
    // this device type.
    EXPECT_EQ(record_.writes.front(), (Write{125, 2 + 2 * 65536 + 10 * 256 + 100}));

    rig::Instance& loaded = rig_.SaveAndOpen(all);
    EXPECT_EQ(loaded.Get(u"Number")->ToInt32(), 2);
    EXPECT_EQ(loaded.Get(u"SerialNumber")->ToInt32(), 2);
}

TEST_F(Superposition, ClosingReleasesTheGenerators) {
    rig::Instance& all = Make("JOV.GeneratorAll.1");
    rig::Instance& input = Make("JOV.GeneratorInput.1");
    rig_.Connect(input, 1, all, 13);
    input.Set(u"Coefficient", 3.0f);
    Run();
    EXPECT_TRUE(std::none_of(record_.writes.begin(), record_.writes.end(), [](const Write& w) {
        return w.first == 44;
    })) << "the input generator hands over instead of writing";
    // The superposition goes away while running and still linked, so the release has to come from
    // its closing and not from a disconnect.
    rig_.Destroy(&all);
    rig_.Wait(0);
    rig_.Run(false);
    // Dropping what was recorded so far makes sure that the gain found below comes from the new
    // start.
    Take();
    Run();
    EXPECT_THAT(Take(), ::testing::Contains(Write{44, 3})) << "released, it writes its own unit";
}

}  // namespace
