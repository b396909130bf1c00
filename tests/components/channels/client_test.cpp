// The shared client: the texts of connection failures, channel binding, the library's poll list, and the decade of
// a decimation factor text.
#include "components/channels/common/decimation.h"
#include "components/channels/common/poll_list.h"
#include "components/channels/common/server_client.h"
#include "tests/support/rig.h"

#include "platform/window/window.h"
#include "suite/log/log_store.h"
#include "suite/server/server.h"

#include <gtest/gtest.h>

namespace channels_test {
namespace {

namespace ch = jov::channels;

TEST(ServerClient, OnlyTheKnownConnectFailuresHaveATextOfTheirOwn) {
    // The codes without a text lie between and around the known ones, so a test for a mere range
    // of codes would not pass.
    for (std::int32_t silent : {0, -5, -6, -9, 1})
        EXPECT_TRUE(ch::ConnectErrorText(silent).isEmpty()) << silent;
    EXPECT_EQ(ch::ConnectErrorText(-1), QStringLiteral("нет свободного места для подключения к серверу"));
    for (std::int32_t known : {-2, -3, -4, -7, -8})
        EXPECT_FALSE(ch::ConnectErrorText(known).isEmpty()) << known;
}

TEST(Decimation, TheDecadeOfTheLeadingNumberWithinNineEitherWay) {
    // The exponent is the rounded decimal logarithm: 50 has 1.70 and gives 2, 30 has 1.48 and
    // gives 1. Below 1 the result is one nearer to zero, so 1e-10 gives -9 and is still accepted,
    // while 1e-11 would give -10 and is refused like 1e10.
    const std::tuple<const char16_t*, std::optional<std::int32_t>> cases[] = {
        {u"100", 2},
        {u"50", 2},
        {u"30", 1},
        {u"1", 0},
        {u"0.1", 0},  // below 1 the exponent goes toward zero
        {u"0.01", -1},
        {u" 1000 раз", 3},
        {u"1e9", 9},
        {u"1e10", std::nullopt},
        {u"1e-10", -9},
        {u"1e-11", std::nullopt},
        {u"0", std::nullopt},
        {u"-5", std::nullopt},
        {u"abc", std::nullopt},
        {u"inf", std::nullopt},
        {u"nan", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& [text, exponent] : cases)
        EXPECT_EQ(ch::DecimationExponent(text), exponent) << QString::fromUtf16(text).toStdString();
}

// The entry names the library and the component, as every failure of a component does.
TEST(ServerClient, AFailedConnectIsRecordedUnderTheLibraryAndTheCaption) {
    rig::Rig rig;
    // Set before the component is made, because it connects while being created. The result is put
    // back right after, ahead of any ASSERT that could leave the test, since the server is shared
    // with other tests.
    tv::server::Server::Instance().SetConnectResult(-1);
    rig::Instance& component = rig.Make(u"JOV.TimeValue.1");
    tv::server::Server::Instance().SetConnectResult(0);
    const QString caption = component.Get(u"Caption")->ToText().value_or(QString());
    ASSERT_FALSE(caption.isEmpty());
    const tv::LogRecord last = tv::LogStore(tv::LogStore::DefaultPath()).Records().back();
    EXPECT_EQ(last.text,
              QStringLiteral("JovTimeValue: %1: нет свободного места для подключения к серверу").arg(caption));
    EXPECT_EQ(last.source, QStringLiteral("JOV"));
    EXPECT_EQ(last.flags, 0xC0020008u);
}

TEST(ServerClient, NamesResolveWithoutCaseAndTheLastMatchingRecordWins) {
    // Positions 0 and 2 share an id and differ in the case of their names, which lets the lookups
    // below be told apart.
    const std::vector<jov::ChannelRecord> list = {
        {.name = "Давление", .id = 7}, {.name = "Ток", .id = 9}, {.name = "давление", .id = 7}};
    // Empty pieces between semicolons are dropped, so two entries remain. A name that is not in
    // the list keeps its text and gets the id 0.
    const auto parsed = ch::ParseChannelText(QStringLiteral("ДАВЛЕНИЕ;;Нет такого;"), list);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].id, 7);
    EXPECT_EQ(parsed[1].id, 0);
    EXPECT_EQ(parsed[1].name, QStringLiteral("Нет такого"));
    // The search by id takes the later of positions 0 and 2. The search by name is exact about
    // case, unlike the parsing above, and so finds position 0 and nothing for capitals.
    EXPECT_EQ(ch::LastPositionById(list, 7), 2);
    EXPECT_EQ(ch::LastPositionById(list, 0), std::nullopt);
    EXPECT_EQ(ch::LastPositionByName(list, QStringLiteral("Давление")), 0);
    EXPECT_EQ(ch::LastPositionByName(list, QStringLiteral("ДАВЛЕНИЕ")), std::nullopt);
    EXPECT_TRUE(ch::ParseChannelText({}, list).empty());
}

struct Polled final : tv::Window {
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // Counts a poll when it is addressed to this window's own handle, then hands every message
        // on to the base class.
        if (message == ch::kServerPoll && ch::IsPollFor(wParam, Handle())) ++polls;
        return tv::Window::WindowProc(message, wParam, lParam);
    }
    int polls = 0;
};

TEST(PollList, ClosingOneWindowKeepsTheOthersPolled) {
    rig::Rig rig;
    Polled a, b, gone;
    for (Polled* w : {&a, &b, &gone}) {
        // The window must exist before it is registered, since the list works with its handle.
        ASSERT_TRUE(w->CreateWindowAs(nullptr, 0, {}, false));
        ch::RegisterForPolls(w->Handle());
    }
    rig.Wait(100);
    // About five polls in 100 ms, one every 20 ms, with one of slack either way.
    EXPECT_GE(a.polls, 4);
    EXPECT_LE(a.polls, 6);
    // Kept because the handle is needed again after the window is destroyed, to take it off the
    // list.
    const tv::WindowHandle goneHandle = gone.Handle();
    gone.DestroyWindow();  // left in the list: it receives nothing, and nothing fails
    ch::UnregisterFromPolls(a.Handle());
    const int before = a.polls;
    rig.Wait(100);
    // This window still exists, so its unchanged count is due to leaving the list and not to being
    // closed.
    EXPECT_EQ(a.polls, before);
    EXPECT_GE(b.polls, 8);
    ch::UnregisterFromPolls(b.Handle());
    // Destroying a window does not take it off the list. Its handle has to be removed too before
    // the list counts as empty.
    ch::UnregisterFromPolls(goneHandle);
    EXPECT_EQ(ch::PolledWindows(), 0u);
    const int last = b.polls;
    // With nobody left on the list the polls must end, even for a window that is still open.
    rig.Wait(100);
    EXPECT_EQ(b.polls, last);
}

}  // namespace
}  // namespace channels_test
