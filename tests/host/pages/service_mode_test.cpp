// The hidden service mode: the codes typed on a page view, and what a switch tells the components and the host.
#include "tests/host/pages/page_fixture.h"

#include "base/contract.h"
#include "platform/automation/input.h"
#include "platform/files/settings.h"
#include "platform/window/post.h"

namespace tv {
namespace {

// Virtual-key numbers as a keyboard gives them: letters as capitals, main-keyboard digits as digits.
std::vector<int> Keys(std::string_view typed) {
    std::vector<int> keys;
    // Only a to z are changed: "vq1" becomes 0x56, 0x51, 0x31. Other characters keep their
    // character code, which equals the virtual-key number just for digits and capitals, so the
    // typed text should hold nothing else.
    for (char c : typed)
        keys.push_back(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return keys;
}

// Feeds the releases one by one into the caller's buffer and keeps each answer, so result i
// belongs to key i. The buffer is not reset, so what it holds carries over to the next call.
// Callers take back() of the result, so the key list must not be empty.
std::vector<std::optional<bool>> Type(ServiceModeKeys& buffer, const std::vector<int>& keys,
                                      const ServiceModeCodes& codes = {}) {
    std::vector<std::optional<bool>> results;
    for (int key : keys)
        results.push_back(buffer.Released(key, codes));
    return results;
}

TEST(ServiceModeKeys, OnlyTheLastThreeReleasesMatchACode) {
    const std::optional<bool> none;
    struct Case {
        const char* what;
        std::vector<int> keys;
        // Three outcomes: true for the on-code, false for the off-code, and no value when the last
        // release completes neither.
        std::optional<bool> last;
    } cases[] = {
        {"on-code", Keys("vq1"), true},
        {"off-code", Keys("vq0"), false},
        {"a longer sequence that ends with the code", Keys("zzvvq1"), true},
        {"a Shift released in between", {'V', key::kShift, 'Q', '1'}, none},
        {"keypad digits are 0x60 and up", {'V', 'Q', key::kNumpad0 + 1}, none},
        {"keypad zero", {'V', 'Q', key::kNumpad0}, none},
        {"the code's keys out of order", Keys("v1q"), none},
        {"a code cut by a key", Keys("vqx1"), none},
    };
    for (const Case& c : cases) {
        // A fresh buffer for each case, or keys left by the previous one could complete a code
        // here.
        ServiceModeKeys buffer;
        const auto results = Type(buffer, c.keys);
        EXPECT_EQ(results.back(), c.last) << c.what;
        // No earlier release of the sequence switched anything.
        for (std::size_t i = 0; i + 1 < results.size(); ++i)
            EXPECT_FALSE(results[i].has_value()) << c.what << ", release " << i;
        // Two kept keys are enough: together with the next release they make up a three-character
        // code.
        EXPECT_LE(buffer.Buffer().size(), 2) << c.what;
    }
}

TEST(ServiceModeKeys, TheCodesComeFromTheSettingsAndAreComparedInLowerCase) {
    {
        // The block ends this Settings object, after a successful Sync, before the codes are read
        // back.
        Settings settings;
        settings.SetValue(QStringLiteral("ServiceModeOnCode"), QStringLiteral("AB7"));
        settings.SetValue(QStringLiteral("ServiceModeOffCode"), QStringLiteral("ab8"));
        ASSERT_TRUE(settings.Sync());
    }
    const ServiceModeCodes stored = ServiceModeCodes::Stored();
    {
        // The codes in hand were read already, so the keys can go now. This keeps them from later
        // tests and lets the end of this one read the defaults.
        Settings settings;
        settings.Remove(QStringLiteral("ServiceModeOnCode"));
        settings.Remove(QStringLiteral("ServiceModeOffCode"));
        ASSERT_TRUE(settings.Sync());
    }
    ServiceModeKeys buffer;
    // The stored "AB7" has capitals and "ab8" has none, while both are typed as capital key
    // numbers. Both match, so case plays no part on either side.
    EXPECT_EQ(Type(buffer, Keys("ab7"), stored).back(), std::optional<bool>(true));
    EXPECT_EQ(Type(buffer, Keys("ab8"), stored).back(), std::optional<bool>(false));
    // Stored codes replace the built-in ones, so the default on-code no longer switches anything.
    EXPECT_FALSE(Type(buffer, Keys("vq1"), stored).back().has_value());

    const ServiceModeCodes defaults = ServiceModeCodes::Stored();
    EXPECT_EQ(defaults.on, QStringLiteral("vq1"));
    EXPECT_EQ(defaults.off, QStringLiteral("vq0"));
}

// Records the host's unit-window switches.
struct UnitHooks final : PageHooks {
    // One entry per call, in call order, so a test sees repeated switches as well as the last
    // state.
    std::vector<bool> shown;
    void ShowUnitWindows(bool show) override { shown.push_back(show); }
};

class ServiceModeTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // One hooks object serves both views, so switches made on either land in the same list.
        design->SetHooks(&hooks);
        run->SetHooks(&hooks);
    }
    void TypeOn(CBasic& view, std::string_view typed) {
        for (int key : Keys(typed))
            view.OnKeyUp(key);
        // Runs whatever the keys posted, so that it has arrived before the test reads the journal.
        DeliverPostedMessages();
    }
    UnitHooks hooks;
};

TEST_F(ServiceModeTest, TheCodesTellEveryComponentWindowOfBothViewsAndSwitchTheUnitWindows) {
    const Dropped twin = Drop(hostprobe::kTwin);
    const int scheme = Create(hostprobe::kProbe, true);
    ASSERT_GE(twin.op, 0);

    TypeOn(*design, "vq1");
    auto notes = hostprobe::JournalOf("service");
    ASSERT_EQ(notes.size(), 3u);  // the twin's two instances and the scheme-only probe
    for (const auto& note : notes)
        EXPECT_EQ(note.value, 1);
    // Three component windows were told, but the host is asked just once per code.
    EXPECT_EQ(hooks.shown, std::vector<bool>{true});

    // The run view has its own buffer, and the off-code works there too.
    hostprobe::Journal().clear();
    TypeOn(*run, "vq0");
    notes = hostprobe::JournalOf("service");
    ASSERT_EQ(notes.size(), 3u);
    for (const auto& note : notes)
        EXPECT_EQ(note.value, 0);
    EXPECT_EQ(hooks.shown, (std::vector<bool>{true, false}));

    // A deleted component's record has no window and hears nothing.
    design->DestroyInstance(model.Component(scheme).Instance().window);
    // Cleared after the deletion, so that only notes caused by the next code are counted: the two
    // of the twin.
    hostprobe::Journal().clear();
    TypeOn(*design, "vq1");
    EXPECT_EQ(hostprobe::JournalOf("service").size(), 2u);
}

// With a buffer shared by the views, "vq" on one and "1" on the other would complete the on-code
// at the second step.
TEST_F(ServiceModeTest, ACodeTypedPartlyOnEachViewDoesNotMatch) {
    Create(hostprobe::kProbe, true);
    TypeOn(*design, "vq");
    TypeOn(*run, "1");
    TypeOn(*design, "x");
    EXPECT_TRUE(hostprobe::JournalOf("service").empty());
    EXPECT_TRUE(hooks.shown.empty());
    // Each view kept its own keys.
    EXPECT_EQ(design->ServiceKeys().Buffer(), QStringLiteral("qx"));
    EXPECT_EQ(run->ServiceKeys().Buffer(), QStringLiteral("1"));
}

}  // namespace
}  // namespace tv
