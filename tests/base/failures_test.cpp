// The failures a component reports from a worker: each reaches the event log once, with the component's caption,
// whether its notice is delivered, the component closes first, or the worker fails after the close.
#include "platform/automation/library.h"
#include "suite/clients/windowslog.h"
#include "tests/base/probe.h"

#include <thread>

namespace probe {
namespace {

// Stands in for the suite's log control under its class id, keeping the entries written to it.
class LogDouble final : public tv::Control {
public:
    static void Describe(tv::Members<LogDouble>& members) { members.Method(1, "Write", "", &LogDouble::Write); }
    static std::vector<QString>& Entries() {
        static std::vector<QString> entries;
        return entries;
    }

private:
    void Write(std::int32_t type, std::int32_t, const QString& text) {
        if (type == tv::logrecord::kFailure) Entries().push_back(text);
    }
};

class Failures : public Scene {
protected:
    static void SetUpTestSuite() {
        Scene::SetUpTestSuite();
        static tv::ControlFactory<LogDouble> log("Test.Log.1", "{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}");
        static const bool registered = (tv::classes::RegisterFactory(&log), true);
        (void)registered;
        ASSERT_EQ(log.Identity().classId, tv::CDWindowslog::kClassId);
    }
    void SetUp() override {
        Scene::SetUp();
        LogDouble::Entries().clear();
    }
    // Posts the failure from a thread of its own, as a component's worker does, and waits for that thread.
    static void PostFromWorker(Probe& component, const QString& text) {
        std::thread([&] { component.PostFailure(text); }).join();
    }
    static QString Entry(const Probe& component, const QString& text) {
        return QStringLiteral("JovProbe: %1: %2").arg(component.CaptionText(), text);
    }
};

TEST_F(Failures, APostedFailureIsRecordedWhenItsNoticeArrives) {
    Probe& c = Scheme();
    PostFromWorker(c, QStringLiteral("Файл не записан"));
    EXPECT_TRUE(LogDouble::Entries().empty()) << "recorded on the GUI thread, not by the worker";
    tv::DeliverPostedMessages();
    EXPECT_EQ(LogDouble::Entries(), std::vector<QString>{Entry(c, QStringLiteral("Файл не записан"))});
    c.Close();
    EXPECT_EQ(LogDouble::Entries().size(), 1u) << "closing records nothing twice";
}

TEST_F(Failures, AFailureStillPendingWhenTheComponentClosesIsRecordedByTheClose) {
    Probe& closing = Scheme();
    Probe& other = Scheme();
    PostFromWorker(closing, QStringLiteral("первый"));
    PostFromWorker(other, QStringLiteral("чужой"));
    PostFromWorker(closing, QStringLiteral("второй"));
    const QString first = Entry(closing, QStringLiteral("первый")), second = Entry(closing, QStringLiteral("второй"));
    closing.Close();
    EXPECT_EQ(LogDouble::Entries(), (std::vector<QString>{first, second})) << "its own, in order, and only its own";
    tv::DeliverPostedMessages();
    EXPECT_EQ(LogDouble::Entries(), (std::vector<QString>{first, second, Entry(other, QStringLiteral("чужой"))}))
        << "the notices to the closed window record nothing more";
}

// A worker that the component joins only as it is destroyed fails after the close: recorded then, once.
TEST_F(Failures, AFailureAfterTheCloseIsRecordedAsTheComponentIsDestroyed) {
    Probe& c = Scheme();
    const QString entry = Entry(c, QStringLiteral("поздний"));
    c.Close();
    PostFromWorker(c, QStringLiteral("поздний"));
    tv::DeliverPostedMessages();
    EXPECT_TRUE(LogDouble::Entries().empty()) << "not before the component goes";
    std::erase_if(components, [&](const auto& control) { return control.get() == &c; });
    EXPECT_EQ(LogDouble::Entries(), std::vector<QString>{entry});
}

}  // namespace
}  // namespace probe
