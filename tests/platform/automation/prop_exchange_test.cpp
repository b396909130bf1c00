// Property exchange: an ordered, versioned stream with repeated and empty names.
#include "platform/automation/prop_exchange.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Runs one exchange function in its three modes: reset to defaults, save to a stream and load from
// it. The calls in Settings::Exchange fix the order of the entries, and loading repeats the same
// calls, so both directions stay in step. Damaged and empty streams show when a default steps in.
struct Settings {
    std::int32_t count = 3;
    float gain = 1;
    QString first, second;
    bool flag = false;
    std::uint32_t version = 0;

    void Exchange(PropExchange& px) {
        // The version goes first, so it is known before the other values are exchanged. It also
        // counts as an entry: with the five values below, a saved stream holds six.
        px.ExchangeVersion(version, 0x20000, false);
        px.Exchange(QStringLiteral("Число"), count, 10);
        px.Exchange(QStringLiteral("Текст"), first, QStringLiteral("a"));
        // The name is the same as above, so only the order tells the two texts apart; swapping
        // these calls would swap the values of older streams.
        px.Exchange(QStringLiteral("Текст"), second, QStringLiteral("b"));
        px.Exchange(QString(), gain, 2.0f);
        px.Exchange(QString(), flag, true);
    }
};

TEST(PropExchange, ResetGivesTheDefaults) {
    Settings s;
    PropExchange reset = PropExchange::ForReset();
    s.Exchange(reset);
    // The defaults differ from the member initialisers, here 10 against 3, so a reset that wrote
    // nothing would be noticed.
    EXPECT_EQ(s.count, 10);
    EXPECT_EQ(s.first, QStringLiteral("a"));
    EXPECT_EQ(s.second, QStringLiteral("b"));
    EXPECT_EQ(s.gain, 2.0f);
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.version, 0x20000u);
}

TEST(PropExchange, SaveAndLoadRoundTripInOrder) {
    Settings s;
    s.count = -4;
    s.first = QStringLiteral("один");
    s.second = QStringLiteral("два");
    s.gain = 0.25f;
    PropertyStream stream;
    PropExchange save = PropExchange::ForSave(stream);
    s.Exchange(save);
    ASSERT_EQ(stream.entries.size(), 6u);
    EXPECT_EQ(stream.entries[2].name, stream.entries[3].name);
    EXPECT_EQ(stream.entries[4].name, QString());

    Settings loaded;
    PropExchange load = PropExchange::ForLoad(stream);
    loaded.Exchange(load);
    EXPECT_EQ(loaded.count, -4);
    EXPECT_EQ(loaded.first, QStringLiteral("один"));
    EXPECT_EQ(loaded.second, QStringLiteral("два"));
    EXPECT_EQ(loaded.gain, 0.25f);
    // The default is true, so false here means that the saved entry was read and not replaced.
    EXPECT_FALSE(loaded.flag);
}

TEST(PropExchange, VersionsAndShortOrOddStreams) {
    // An old stream: version 1, a text where a number belongs, and nothing after it.
    PropertyStream old;
    // "x" is no number, so count falls back to 10, and the values after it take their defaults
    // because the stream has ended.
    old.entries = {{QStringLiteral("_Version"), Variant(std::uint32_t{1})}, {QStringLiteral("Число"), Variant("x")}};
    Settings s;
    PropExchange load = PropExchange::ForLoad(old);
    s.Exchange(load);
    EXPECT_EQ(s.version, 1u);
    EXPECT_EQ(load.Version(), 1u);
    EXPECT_EQ(s.count, 10);
    EXPECT_EQ(s.first, QStringLiteral("a"));

    // Saving keeps the loaded version unless asked to convert.
    PropertyStream again;
    PropExchange keep = PropExchange::ForSave(again);
    EXPECT_EQ(keep.ExchangeVersion(s.version, 0x20000, false), 1u);
    PropertyStream converted;
    PropExchange convert = PropExchange::ForSave(converted);
    EXPECT_EQ(convert.ExchangeVersion(s.version, 0x20000, true), 0x20000u);
    EXPECT_EQ(converted.entries[0].value, Variant(std::uint32_t{0x20000}));

    // Without a default, a missing entry leaves the value alone.
    std::int32_t untouched = 5;
    PropertyStream empty;
    PropExchange none = PropExchange::ForLoad(empty);
    EXPECT_FALSE(none.Exchange(QStringLiteral("x"), untouched));
    EXPECT_EQ(untouched, 5);
}

}  // namespace
}  // namespace tv
