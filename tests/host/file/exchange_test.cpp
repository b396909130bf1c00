// Settings that a component keeps only in its property exchange come back from a saved project: the exchange is
// replayed over the new instance's defaults and again after the stored properties, and a file without it opens as
// before.
#include "tests/host/file/file_fixture.h"
#include "tests/support/keeper.h"

#include <QFile>
#include <QRegularExpression>

namespace tv {
namespace {

class ExchangeTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        pages->CreatePageFrame(QStringLiteral("Схема"));
        keeper = Drop(rig::kKeeperProgId, 0).scheme;
        ASSERT_GE(keeper, 0);
        Call(model, keeper, u"SelectDevice", std::int32_t{7});
        Set(keeper, u"Gain", 2.5f);
    }

    static Variant Call(const CCommon& model, int index, QStringView name, Variant argument = {}) {
        Control* control = model.GetWindow(index);
        if (control == nullptr) return {};
        Variant result;
        const DispId id = control->GetIdOfName(name).value_or(-1);
        EXPECT_TRUE(Succeeded(argument.IsEmpty() ? control->Call(id, {}, &result) : control->Call(id, {argument})));
        return result;
    }

    // The saved file's bytes, changed, opened in the fresh model; the index of the keeper there. `messages` takes
    // what the opening told, which is otherwise expected to be nothing.
    int Reopened(const std::function<void(QString&)>& change = {}, ProjectMessages* messages = nullptr) {
        const QString path = PathOf(QStringLiteral("keeper.tpx"));
        EXPECT_TRUE(Save(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        if (change) change(text);
        const LoadOutcome outcome = OpenBytes(text.toUtf8());
        EXPECT_TRUE(outcome.loaded);
        if (messages != nullptr)
            *messages = outcome.messages;
        else
            EXPECT_TRUE(outcome.messages.empty());
        return Loaded(model.Component(keeper).Guid(), false);
    }

    rig::KeeperRegistration registration;
    int keeper = -1;
};

// The stream is replayed before the window is made, where a component chooses its pins from what it keeps.
TEST_F(ExchangeTest, ASettingKeptOnlyInTheExchangeComesBackBeforeTheWindow) {
    const int index = Reopened();
    ASSERT_GE(index, 0);
    EXPECT_EQ(Call(loaded, index, u"Device").ToInt32(), 7);
    EXPECT_EQ(Call(loaded, index, u"DeviceAtWindow").ToInt32(), 7);
    EXPECT_EQ(Get(loaded, index, u"Gain").ToFloat(), 2.5f);
}

// A stream that the component cannot read costs only what the stream keeps: the component opens at its defaults,
// takes its stored properties, and the opening says so.
TEST_F(ExchangeTest, AnUnreadableExchangeOpensTheComponentAtItsDefaults) {
    ProjectMessages messages;
    const int index = Reopened(
        [](QString& text) {
            const QString stored = QStringLiteral("Name=\"Номер устройства\" Type=\"3\" Value=\"7\"");
            ASSERT_TRUE(text.contains(stored)) << text.toStdString();
            text.replace(stored, QStringLiteral("Name=\"Номер устройства\" Type=\"3\" Value=\"-7\""));
        },
        &messages);
    ASSERT_GE(index, 0) << "the component is kept";
    EXPECT_EQ(Call(loaded, index, u"Device").ToInt32(), 1);
    EXPECT_EQ(Get(loaded, index, u"Gain").ToFloat(), 2.5f);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ProjectMessage::Kind::Log);
    EXPECT_EQ(messages[0].text,
              QStringLiteral("Компонент %1: не удалось прочитать его настройки, он открыт со значениями по умолчанию")
                  .arg(QString::fromLatin1(rig::kKeeperProgId)));
}

// The exchange is replayed once more after the stored properties, so that a put in between cannot leave a setting
// it keeps other than it was saved.
TEST_F(ExchangeTest, TheExchangeHasTheLastWordOnWhatItKeeps) {
    const int index = Reopened([](QString& text) {
        const QString stored = QStringLiteral("Name=\"Усиление\" Type=\"4\" Value=\"2.5\"");
        ASSERT_TRUE(text.contains(stored));
        text.replace(stored, QStringLiteral("Name=\"Усиление\" Type=\"4\" Value=\"9\""));
    });
    EXPECT_EQ(Get(loaded, index, u"Gain").ToFloat(), 9.0f);
    EXPECT_EQ(Call(loaded, index, u"Device").ToInt32(), 7);
}

TEST_F(ExchangeTest, AFileWithoutTheExchangeOpensAsBefore) {
    const int index = Reopened([](QString& text) {
        static const QRegularExpression exchange(QStringLiteral("<PropExchange>.*</PropExchange>"),
                                                 QRegularExpression::DotMatchesEverythingOption);
        ASSERT_TRUE(text.contains(exchange));
        text.remove(exchange);
    });
    EXPECT_EQ(Call(loaded, index, u"Device").ToInt32(), 1);
    EXPECT_EQ(Get(loaded, index, u"Gain").ToFloat(), 2.5f);
}

// A component that fails to save its exchange loses only what the exchange keeps, and says so; the rest is saved.
TEST_F(ExchangeTest, AFailedExchangeIsToldAndTheRestIsSaved) {
    const int other = Drop(rig::kKeeperProgId, 0).scheme;
    ASSERT_GE(other, 0);
    Call(model, other, u"SelectDevice", std::int32_t{5});
    Call(model, keeper, u"BreakSaving");
    const int index = Reopened();
    ASSERT_EQ(saveMessages.size(), 1u);
    EXPECT_EQ(saveMessages[0].kind, ProjectMessage::Kind::Log);
    EXPECT_TRUE(saveMessages[0].text.contains(QString::fromLatin1(rig::kKeeperProgId)))
        << saveMessages[0].text.toStdString();
    ASSERT_GE(index, 0);
    EXPECT_EQ(Call(loaded, index, u"Device").ToInt32(), 1) << "a stream cut short is not stored";
    EXPECT_EQ(Get(loaded, index, u"Gain").ToFloat(), 2.5f);
    const int otherOpened = Loaded(model.Component(other).Guid(), false);
    ASSERT_GE(otherOpened, 0);
    EXPECT_EQ(Call(loaded, otherOpened, u"Device").ToInt32(), 5);
}

// A component whose exchange keeps its base settings keeps the numbers of its windows there, which in another run
// may be the numbers of other windows.
TEST_F(ExchangeTest, WindowsNamedInAStoredExchangeAreNotTakenForThisRunsWindows) {
    const int panel = Drop("JOV.GroupBoxCtrl.1", 0).scheme;
    ASSERT_GE(panel, 0);
    Set(panel, u"SecondIdent", std::int32_t{12345});
    ASSERT_TRUE(Save(PathOf(QStringLiteral("panel.tpx"))));
    ASSERT_TRUE(Open(PathOf(QStringLiteral("panel.tpx"))).loaded);
    const int index = Loaded(model.Component(panel).Guid(), false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Get(loaded, index, u"SecondIdent").ToInt32(), 0);
    EXPECT_EQ(Get(loaded, index, u"uniqueIdent").ToInt32(),
              static_cast<std::int32_t>(loaded.Component(index).Instance().window));
}

}  // namespace
}  // namespace tv
