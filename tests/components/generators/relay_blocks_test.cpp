// The two relay blocks on the rig: what they write to their switching units, the relays of the simulated units after
// the writes, what they store, and the settings sheet in which the signal processor is chosen.
#include "tests/components/generators/unit_recording.h"

#include "base/contract.h"
#include "suite/units/programs/relay_switching.h"
#include "tests/support/dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <limits>

namespace {

using namespace unit_recording;
using rig::OnNextDialog;
namespace relays = tv::units::relays;

// Drives the two relay blocks through properties, pins and calls, and checks each step from two
// sides. Take() hands over the parameter writes recorded since the last call, while the mask
// functions show what the simulated units made of those writes. The masks are read through free
// functions rather than through the fixture, so they are reset before each test. Most tests start
// the run and drop its opening writes with Take(), so that later expectations hold only the writes
// of the step under test. The last two tests follow the stored settings and the sheet that picks
// the processor.
constexpr char kUniversal[] = "JOV.UniCommBlock.1";
constexpr char kSwitchBank[] = "JOV.JovSwitchBank40.1";

class RelayBlocks : public UnitTest<relays::RelaySwitchingProgram, relays::PortSwitchingProgram> {
protected:
    RelayBlocks() : UnitTest(relays::kRelayUnitName, relays::kPortUnitName) {}
    void SetUp() override {
        UnitTest::SetUp();
        // Lets every test expect 0 for a unit that nothing has written to yet.
        relays::ResetSwitchingUnits();
    }
    // -99 stands for a value that does not convert to an integer; no test expects it, so such a
    // value fails the comparison.
    static std::int32_t Int(rig::Instance& c, const char16_t* name) { return c.Get(name)->ToInt32().value_or(-99); }
    // A relay's state is a property with a parameter, so it is read through Invoke with member
    // number 1 and the relay number, not by name.
    static std::int32_t Relay(rig::Instance& c, std::int32_t num) {
        tv::Variant result;
        c.Invoke(1, tv::InvokeKind::PropertyGet, {num}, &result);
        return result.ToInt32().value_or(-99);
    }
    // The relay number goes before the new value. A failed ASSERT_TRUE leaves only this helper;
    // the calling test carries on.
    static void SetRelay(rig::Instance& c, std::int32_t num, std::int32_t value) {
        ASSERT_TRUE(tv::Succeeded(c.Invoke(1, tv::InvokeKind::PropertyPut, {num, value}, nullptr)));
    }
};

TEST_F(RelayBlocks, RunStartWritesTheProcessorAndTheMasks) {
    rig::Instance& universal = Make(kUniversal);
    universal.Set(u"DeviceNum", 2);
    // 0x8005 has bits 0, 2 and 15 set, which are relays 1, 3 and 16, the two ends of the range
    // included.
    universal.Set(u"Combination", 0x8005);
    rig::Instance& bank = Make(kSwitchBank);
    bank.Set(u"DeviceNumb", 1);
    bank.Set(u"MaskTX", 0x3);
    bank.Set(u"MaskRX", 0xF0001);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(relays::TxMask(1), 0u);

    Run();
    // Parameter 0 names the processor and is written before the masks, so that they land on the
    // right unit: 0x8005 on processor 2, then 0x3 and 0xF0001 on processor 1. The blocks write in
    // the order they were made.
    EXPECT_EQ(Take(), (Writes{{0, 2}, {3, 0x8005}, {0, 1}, {3, 0x3}, {6, 0xF0001}}));
    EXPECT_EQ(record_.shown, (std::vector<bool>{false, false}));
    EXPECT_EQ(relays::RelayMask(2), 0x8005u);
    EXPECT_EQ(relays::TxMask(1), 0x3u);
    EXPECT_EQ(relays::RxMask(1), 0xF0001u);
    EXPECT_EQ(relays::RelayMask(0), 0u) << "other processors' units are left alone";
    Run(false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(RelayBlocks, TheUniversalBlockSwitchesRelaysWhileRunning) {
    rig::Instance& c = Make(kUniversal);
    SetRelay(c, 3, 1);
    c.Call(u"Set");
    EXPECT_EQ(Int(c, u"Combination"), 0) << "single relays and all at once act only while running";
    Run();
    Take();

    struct Case {
        // Switching on writes 0 to parameter 29 + relay, switching off writes 1 to parameter 9 +
        // relay: relay 3 gives 32 and 12. Numbers are clamped to 1..16, so 0 and -3 act on relay 1
        // and 40 on relay 16 (45). Any value but 0 is on, as 7 and -1 show. The rows share one
        // unit, so each mask builds on the row before.
        std::int32_t num, value;
        Write write;
        std::uint32_t mask;  // the unit's relays afterwards
    };
    const Case cases[] = {
        {3, 1, {32, 0}, 0x4},      {3, 0, {12, 1}, 0x0},  {0, 7, {30, 0}, 0x1}, {-3, 0, {10, 1}, 0x0},
        {40, -1, {45, 0}, 0x8000}, {16, 0, {25, 1}, 0x0}, {1, 1, {30, 0}, 0x1},
    };
    for (const Case& k : cases) {
        SetRelay(c, k.num, k.value);
        EXPECT_EQ(Take(), Writes{k.write}) << k.num << " " << k.value;
        EXPECT_EQ(relays::RelayMask(0), k.mask) << k.num << " " << k.value;
    }
    // Reading clamps the number as well: 0 and -3 both read relay 1, which the last row left on.
    EXPECT_EQ(Relay(c, 0), 1);
    EXPECT_EQ(Relay(c, -3), 1);

    c.Call(u"Set");
    // All relays at once take a single write, parameter 1 for on and 2 for off, without the
    // processor or a mask.
    EXPECT_EQ(Take(), (Writes{{1, 0}}));
    EXPECT_EQ(relays::RelayMask(0), 0xFFFFu);
    EXPECT_EQ(Int(c, u"Combination"), 0xFFFF);
    c.Call(u"Reset");
    EXPECT_EQ(Take(), (Writes{{2, 0}}));
    EXPECT_EQ(relays::RelayMask(0), 0u);

    // The mask input: 5.9 is mask 5, relays 1 and 3; a mask beyond 16 relays keeps the 16.
    c.Send(1, 5.9f);
    EXPECT_EQ(Take(), (Writes{{0, 0}, {3, 5}}));
    EXPECT_EQ(relays::RelayMask(0), 0x5u);
    EXPECT_EQ(Relay(c, 3), 1);
    EXPECT_EQ(Relay(c, 2), 0);
    // 0x30002 & 0xFFFF is 2; the mask is cut before it is written, unlike in the switch bank.
    c.Set(u"Combination", 0x30002);
    EXPECT_EQ(Take(), (Writes{{0, 0}, {3, 2}}));
    // A NaN counts as mask 0 and switches all relays off.
    c.Send(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Take(), (Writes{{0, 0}, {3, 0}}));

    // Another processor: the full write goes to its unit.
    c.Set(u"Combination", 0x10);
    c.Set(u"DeviceNum", 4);
    // Both settings above are in this list: the new mask goes to processor 0 first, then the
    // change of processor repeats it for processor 4.
    EXPECT_EQ(Take(), (Writes{{0, 0}, {3, 0x10}, {0, 4}, {3, 0x10}}));
    EXPECT_EQ(relays::RelayMask(4), 0x10u);
}

TEST_F(RelayBlocks, TheSwitchBankSetsEachBankByItsMask) {
    rig::Instance& c = Make(kSwitchBank);
    Run();
    Take();
    c.Send(1, 6.0f);
    // 1048575 is 0xFFFFF, all 20 keys, and a float holds it exactly. Each input writes only its
    // own mask, 3 or 6.
    c.Send(2, 1048575.0f);
    EXPECT_EQ(Take(), (Writes{{3, 6}, {6, 0xFFFFF}}));
    EXPECT_EQ(relays::TxMask(0), 6u);
    EXPECT_EQ(relays::RxMask(0), 0xFFFFFu);

    // A mask beyond 20 keys reaches the unit as it came; the block and the unit keep the 20 keys.
    c.Set(u"MaskRX", 0x7FF00009);
    EXPECT_EQ(Take(), (Writes{{6, 0x7FF00009}}));
    EXPECT_EQ(Int(c, u"MaskRX"), 0x9);
    EXPECT_EQ(relays::RxMask(0), 0x9u);
    c.Set(u"MaskTX", -1);
    EXPECT_EQ(Take(), (Writes{{3, -1}}));
    EXPECT_EQ(relays::TxMask(0), 0xFFFFFu);

    c.Set(u"DeviceNumb", 3);
    EXPECT_EQ(Take(), (Writes{{0, 3}})) << "only the processor is written";
    c.Set(u"MaskTX", 0x100);
    EXPECT_EQ(Take(), (Writes{{3, 0x100}}));
    // The change to processor 3 carried no mask along, so its keys are set only by this later
    // write, and processor 0 keeps its own.
    EXPECT_EQ(relays::TxMask(3), 0x100u);
    EXPECT_EQ(relays::TxMask(0), 0xFFFFFu);

    Run(false);
    c.Set(u"MaskTX", 0x1);
    c.Send(2, 3.0f);
    EXPECT_TRUE(Take().empty()) << "stopped, the masks are only kept";
    EXPECT_EQ(Int(c, u"MaskTX"), 0x1);
    EXPECT_EQ(Int(c, u"MaskRX"), 0x9) << "inputs act only while running";
}

TEST_F(RelayBlocks, TheUniversalBlockStoresFourteenRelaysAndTheProcessor) {
    rig::Instance& c = Make(kUniversal);
    c.Set(u"Combination", 0xFFFF);
    c.Set(u"DeviceNum", 2);
    // The exchange keeps fourteen relays; the project file keeps the whole combination by name.
    tv::PropertyStream stream = Saved(c);
    EXPECT_EQ(Int(Opened(kUniversal, stream), u"Combination"), 0x3FFF) << "relays 15 and 16 are not in the exchange";
    rig::Instance& loaded = rig_.SaveAndOpen(c);
    EXPECT_EQ(Int(loaded, u"Combination"), 0xFFFF);
    EXPECT_EQ(Int(loaded, u"DeviceNum"), 2);

    // A project from before the relays were stored opens with all off.
    ASSERT_FALSE(stream.entries.empty());
    // Overwriting the first entry makes the whole stream count as old: the processor was saved as
    // 2 and still opens as 0.
    stream.entries.front().value = tv::Variant(std::int32_t{0xFFFF});
    rig::Instance& old = Opened(kUniversal, stream);
    EXPECT_EQ(Int(old, u"Combination"), 0);
    EXPECT_EQ(Int(old, u"DeviceNum"), 0);

    // The switch bank's exchange keeps nothing of its own; the project file keeps its properties by name.
    rig::Instance& bank = Make(kSwitchBank);
    bank.Set(u"MaskTX", 5);
    bank.Set(u"DeviceNumb", 1);
    EXPECT_EQ(Int(Opened(kSwitchBank, Saved(bank)), u"MaskTX"), 0);
    rig::Instance& bankLoaded = rig_.SaveAndOpen(bank);
    EXPECT_EQ(Int(bankLoaded, u"MaskTX"), 5);
    EXPECT_EQ(Int(bankLoaded, u"DeviceNumb"), 1);
}

QStringList Items(QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.push_back(list.itemText(i));
    return items;
}

TEST_F(RelayBlocks, TheSheetListsEachProcessorOnceAndKeepsTheChoice) {
    rig::Instance& c = Make(kUniversal);
    const auto push = [&](std::initializer_list<std::int32_t> ids) {
        c.Call(u"removeAllChannels");
        for (std::int32_t id : ids)
            c.Call(u"fillChannels", {id, QStringLiteral("ch"), QStringLiteral("V"), 1000.0f, 0.1f, std::int32_t{0}});
    };
    // Three channels of one processor, a device of another type, a second processor.
    push({(5 << 16) | (10 << 8) | 0, (5 << 16) | (10 << 8) | 1, (1 << 16) | (99 << 8), (5 << 16) | (10 << 8) | 2,
          (7 << 16) | (19 << 8) | 0});
    // DeviceNum is the row in the sheet's list, not the number in the channel id: 1 means the
    // second row, number 7.
    c.Set(u"DeviceNum", 1);
    Run();
    Take();
    c.Set(u"IdentModify", 0);

    QStringList shown;
    // An empty combo box reports -1, so -2 remains only if the handler never ran.
    int selected = -2;
    QString title;
    // The handler has to be in place before the message that opens the sheet, since it is what
    // closes the sheet again.
    OnNextDialog([&](QDialog& sheet) {
        title = sheet.windowTitle();
        auto* list = sheet.findChild<QComboBox*>(QStringLiteral("processor"));
        ASSERT_NE(list, nullptr);
        shown = Items(*list);
        selected = list->currentIndex();
        // Up, then Enter takes the sheet.
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
    });
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(title, QStringLiteral("Коммутационный блок"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Jov210 №5"), QStringLiteral("Jov240 №7")}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Int(c, u"DeviceNum"), 0);
    EXPECT_EQ(Int(c, u"IdentModify"), 1);
    EXPECT_TRUE(Take().empty()) << "the choice reaches the unit at the next start";

    // Esc leaves the sheet; a sheet with nothing to choose keeps the stored processor.
    OnNextDialog([](QDialog& sheet) {
        auto* list = sheet.findChild<QComboBox*>(QStringLiteral("processor"));
        // Down would move from row 0 to row 1, so a DeviceNum still at 0 shows that Esc dropped
        // the move.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Escape);
    });
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(Int(c, u"DeviceNum"), 0);
    push({});
    c.Set(u"DeviceNum", 3);
    OnNextDialog([](QDialog& sheet) { sheet.accept(); });
    c.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(Int(c, u"DeviceNum"), 3);

    rig::Instance& bank = Make(kSwitchBank);
    OnNextDialog([&](QDialog& sheet) {
        title = sheet.windowTitle();
        sheet.accept();
    });
    bank.Scheme().SendMessage(jov::message::kOpenSettings);
    EXPECT_EQ(title, QStringLiteral("Управление коммутатором"));
}

}  // namespace
