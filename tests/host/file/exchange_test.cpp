// Settings that a component keeps only in its property exchange come back from a saved project: the exchange is
// replayed over the new instance's defaults, the stored properties are put after it, and a file without it opens as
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

    // The saved file's bytes, changed, opened in the fresh model; the index of the keeper there.
    int Reopened(const std::function<void(QString&)>& change = {}) {
        const QString path = PathOf(QStringLiteral("keeper.tpx"));
        EXPECT_TRUE(Save(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        if (change) change(text);
        const LoadOutcome outcome = OpenBytes(text.toUtf8());
        EXPECT_TRUE(outcome.loaded);
        EXPECT_TRUE(outcome.messages.empty());
        return Loaded(model.Component(keeper).Guid(), false);
    }

    rig::KeeperRegistration registration;
    int keeper = -1;
};

TEST_F(ExchangeTest, ASettingKeptOnlyInTheExchangeComesBack) {
    const int index = Reopened();
    ASSERT_GE(index, 0);
    EXPECT_EQ(Call(loaded, index, u"Device").ToInt32(), 7);
    EXPECT_EQ(Get(loaded, index, u"Gain").ToFloat(), 2.5f);
}

TEST_F(ExchangeTest, TheStoredPropertiesHaveTheLastWord) {
    const int index = Reopened([](QString& text) {
        const QString stored = QStringLiteral("Name=\"Усиление\" Type=\"4\" Value=\"2.5\"");
        ASSERT_TRUE(text.contains(stored));
        text.replace(stored, QStringLiteral("Name=\"Усиление\" Type=\"4\" Value=\"9\""));
    });
    EXPECT_EQ(Get(loaded, index, u"Gain").ToFloat(), 2.5f);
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

}  // namespace
}  // namespace tv
