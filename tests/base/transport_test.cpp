// Values between components: senders, reports, last values, run mode, resends, and sends that meet loops, failing
// receivers and links that change under them.
#include "tests/base/probe.h"

#include <QtGlobal>

namespace probe {
namespace {

using Transport = Scene;
using jov::event::kPinValueArray;
using jov::event::kPinValueFloat;
using jov::event::kPinValueInt;
using jov::event::kPinValueText;
using jov::kind::kDouble;
using jov::kind::kElementRecord;
using jov::kind::kFloat;
using jov::kind::kFloatArray;
using jov::kind::kInteger;
using jov::kind::kText;
using jov::message::kReportMode;
using jov::message::kRunMode;
using jov::message::kUnlinkPeer;
using tv::Variant;

// b is linked on two of a's outputs, pins 2 and 3, so exactly one recorded value shows that a send
// follows the links of its own pin and leaves the others alone.
TEST_F(Transport, SendValueReachesTheLiveEndsOfItsPinOnly) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Probe& closed = Scheme();
    Probe& gone = Scheme();
    Link(a, kOut, b, kIn);
    Link(a, kOut, closed, kIn);
    Link(a, kOut, gone, kIn);
    Link(a, kFlag, b, kManageIn);
    closed.Close();
    // Erasing the owner destroys the component, so the reference gone dangles from here on and
    // must not be read. The closed one stays in components, which is why its values can still be
    // checked below.
    std::erase_if(components, [&](const auto& c) { return c.get() == &gone; });

    a.SendValue(kOut, QStringLiteral("метка"), 2.5f);
    ASSERT_EQ(b.values.size(), 1u);
    EXPECT_EQ(b.values[0].pin, kIn);
    EXPECT_EQ(b.values[0].kind, kFloat);
    EXPECT_EQ(AsFloat(b.values[0].bits), 2.5f);
    EXPECT_EQ(b.values[0].label, QStringLiteral("метка"));
    EXPECT_EQ(b.values[0].sender, a.Handle());
    EXPECT_TRUE(closed.values.empty());
}

TEST_F(Transport, ReportModeCopiesValuesToTheHost) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Link(a, kOut, b, kIn);
    Send(a, kReportMode, 1, 0);
    EXPECT_FALSE(a.ReportFlag());
    Send(a, kReportMode, 0, 1);
    ASSERT_TRUE(a.ReportFlag());

    // The value travels as 32 raw bits, so 1.5f stands in the table as the integer with the same
    // bit pattern. Texts travel in the label: an empty one gives no report, while the double row
    // has a label and still gives none, so a label alone is not enough.
    struct Case {
        std::int32_t kind;
        std::int32_t value;
        const char* label;
        tv::DispId report;  // 0: none
    } const cases[] = {
        {kInteger, -3, "", kPinValueInt},
        {kFloat, std::bit_cast<std::int32_t>(1.5f), "", kPinValueFloat},
        {jov::kind::kFloat8, std::bit_cast<std::int32_t>(1.5f), "", kPinValueFloat},
        {kText, 0, "текст", kPinValueText},
        {kText, 0, "", 0},
        {kDouble, 0, "x", 0},
    };
    for (const Case& c : cases) {
        host.events.clear();
        b.values.clear();
        a.SendValue(kOut, QString::fromUtf8(c.label), c.value, c.kind);
        EXPECT_EQ(b.values.size(), 1u) << c.kind;
        const auto& events = host.events;
        if (c.report == 0) {
            EXPECT_TRUE(events.empty()) << c.kind;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.kind;
        EXPECT_EQ(events[0].id, c.report);
        EXPECT_EQ(events[0].args[0], Variant(static_cast<std::int32_t>(design.Handle())));
        EXPECT_EQ(events[0].args[1], Variant(std::int32_t{kOut}));
    }
    a.SendValue(kOut, {}, 1.5f);
    EXPECT_EQ(host.Of(kPinValueFloat).back().args[2], Variant(1.5f));
}

// Reported with their own count, not one element more (docs/mends.md), and at most 500,000.
TEST_F(Transport, ArraysAreCappedAndReported) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Link(a, kOut, b, kIn);
    Send(a, kReportMode, 0, 1);
    Send(b, kReportMode, 0, 1);
    auto storage = std::make_shared<tv::FloatStorage>(600000);
    const tv::ArrayView array(storage, 0, 600000);
    // The count is passed apart from the view, and both say 600,000 here. b must see 500,000, and
    // the report must carry the cut count as well.
    a.SendArray(kOut, {}, array, 600000, kFloatArray);
    EXPECT_EQ(b.arrayCounts, std::vector<std::int32_t>{500000});
    auto reports = host.Of(kPinValueArray);
    ASSERT_EQ(reports.size(), 2u);  // the sender's and the receiver's
    EXPECT_EQ(reports[0].args[2], Variant(500000));

    host.events.clear();
    a.SendArray(kOut, {}, array, 10, jov::kind::kStringArray);  // only float arrays are reported
    EXPECT_TRUE(host.events.empty());
    tv::ArrayView small(storage, 0, 10);
    // Handed straight to b, with no send by a, so the single report can only be the receiver's.
    // Ten is under the cap and comes back as 10.
    b.RefreshData2(tv::ArrayArrival{a.Handle(), kIn, {}, small, 10, kFloatArray});
    ASSERT_EQ(host.Of(kPinValueArray).size(), 1u);
    EXPECT_EQ(host.Of(kPinValueArray)[0].args[2], Variant(10));
}

TEST_F(Transport, TypedTextsAreReported) {
    Probe& a = Scheme();
    Send(a, kReportMode, 0, 1);
    const tv::TypedValue text = tv::TypedValue::FromText(QStringLiteral("строка"));
    a.SendTypedValue(kTextOut, {}, &text);
    a.SendTypedValue(kTextOut, {}, nullptr);
    tv::TypedValue number;
    number.kind = kElementRecord;
    a.SendTypedValue(kTextOut, {}, &number);
    const auto reports = host.Of(kPinValueText);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].args[2], Variant(QStringLiteral("строка")));
}

TEST_F(Transport, SendDoubleGoesToEachPeerPinAndReportsNothing) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Probe& c = Scheme();
    Probe& dead = Scheme();
    Link(a, kDoubleOut, b, kIn);
    Link(a, kDoubleOut, c, kManageIn);
    Link(a, kDoubleOut, dead, kIn);
    dead.Close();
    Send(a, kReportMode, 0, 1);
    host.events.clear();
    a.SendDouble(kOut, {}, kDouble, 1.0);  // no ends on that pin
    a.SendDouble(kDoubleOut, {}, kDouble, 0.1);
    // 0.1 has no exact binary form, so this equality holds only if the value stays a double all
    // the way: through a float it would come back as about 0.1000000015.
    EXPECT_EQ(b.doubles, std::vector<double>{0.1});
    EXPECT_EQ(c.doubles, std::vector<double>{0.1});
    EXPECT_TRUE(dead.doubles.empty());
    EXPECT_TRUE(host.events.empty());
}

TEST_F(Transport, StoresKeepTheLastValueOfAPinByIndex) {
    Probe& a = Scheme();
    const auto count = static_cast<std::uint32_t>(a.Pins().size());
    // Stores take a zero-based index, one less than the pin number. The count is one past the last
    // pin, and -1 becomes 4,294,967,295 when unsigned, so both must be turned away without
    // touching any pin.
    a.StorePinFloat(count, {}, 2.5f);
    a.StorePinInt(static_cast<std::uint32_t>(-1), 3, {});
    for (const auto& pin : a.Pins())
        EXPECT_FALSE(pin.hasValue);

    a.StorePinFloat(count - 1, QStringLiteral("f"), 2.5f);
    EXPECT_EQ(a.Pins().back().lastFloat, 2.5f);
    EXPECT_TRUE(a.Pins().back().hasValue);
    a.StorePinTexts(kTextOut - 1, QStringLiteral("текст"), QStringLiteral("метка"));
    EXPECT_EQ(a.Pins()[kTextOut - 1].lastText, QStringLiteral("текст"));
    EXPECT_EQ(a.Pins()[kTextOut - 1].label, QStringLiteral("метка"));
    a.StoreFirstPinInt(7, QStringLiteral("i"));
    EXPECT_EQ(a.Pins()[0].lastInt, 7);
}

TEST_F(Transport, ResendsGoByKindToEveryEndOfThePin) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Probe& c = Scheme();
    for (int pin : {kOut, kFlag, kTextOut, kDoubleOut})
        Link(a, pin, b, kIn);
    Link(a, kOut, c, kIn);
    a.StorePinFloat(kOut - 1, QStringLiteral("f"), 1.25f);
    a.StorePinInt(kFlag - 1, -1, QStringLiteral("i"));
    a.StorePinTexts(kTextOut - 1, QStringLiteral("текст"), QStringLiteral("метка"));
    a.StorePinDouble(kDoubleOut - 1, QStringLiteral("d"), 2.0);

    // Five requests give b three values. The stored double arrives neither as a value nor as a
    // double, and the request for kIn, an input, brings nothing.
    for (int pin : {kOut, kFlag, kTextOut, kDoubleOut, kIn})
        a.GetUncertainData(b.Handle(), kIn, pin);
    ASSERT_EQ(b.values.size(), 3u);
    EXPECT_EQ(b.values[0].kind, kFloat);
    EXPECT_EQ(AsFloat(b.values[0].bits), 1.25f);
    EXPECT_EQ(b.values[0].label, QStringLiteral("f"));
    EXPECT_EQ(b.values[1].kind, kInteger);
    EXPECT_EQ(static_cast<std::int32_t>(b.values[1].bits), -1);
    EXPECT_EQ(b.values[2].kind, kText);
    // A resent text arrives in the label field with zero bits; the label stored beside it does not
    // go along.
    EXPECT_EQ(b.values[2].label, QStringLiteral("текст"));
    EXPECT_EQ(b.values[2].bits, 0u);
    EXPECT_TRUE(b.doubles.empty());
    EXPECT_EQ(c.values.size(), 1u);  // the resend went to every end of the pin
}

TEST_F(Transport, RunModeClearsTheLastValuesOfInputsOnly) {
    Probe& a = Scheme();
    a.StorePinFloat(kIn - 1, QStringLiteral("f"), 1.0f);
    a.StorePinTexts(kIn - 1, QStringLiteral("текст"), QStringLiteral("f"));
    a.StorePinFloat(kOut - 1, QStringLiteral("o"), 2.0f);
    // The start of the run forgets an input's value, number and label but leaves its last text. An
    // output keeps its value, which a later resend request may still need.
    Send(a, kRunMode, 1);
    const auto& in = a.Pins()[kIn - 1];
    EXPECT_FALSE(in.hasValue);
    EXPECT_EQ(in.lastFloat, 0.0f);
    EXPECT_EQ(in.label, QString());
    EXPECT_EQ(in.lastText, QStringLiteral("текст"));
    EXPECT_TRUE(a.Pins()[kOut - 1].hasValue);
    EXPECT_EQ(a.Pins()[kOut - 1].label, QStringLiteral("o"));
}

TEST_F(Transport, PostRunAsksForUnfilledInputsOverLiveEnds) {
    Probe& source = Scheme();
    Probe& closed = Scheme();
    Probe& gone = Scheme();
    Probe& sink = Scheme();
    Link(source, kOut, sink, kIn);
    Link(closed, kOut, sink, kIn);
    Link(gone, kOut, sink, kIn);
    // The flag output gets a value stored below, so if the manage input asked, resendRequests
    // would be 2 and the sink would hold a second value.
    Link(source, kFlag, sink, kManageIn);
    source.StorePinFloat(kOut - 1, {}, 4.0f);
    source.StorePinInt(kFlag - 1, 1, {});
    closed.Close();
    std::erase_if(components, [&](const auto& c) { return c.get() == &gone; });

    // The request goes through source's GetUncertainData, which counts it and lets the base send
    // the stored 4.0 back over the link before this call returns.
    sink.PostRunFromScada(0);
    EXPECT_EQ(source.resendRequests, 1);  // the manage input never asks
    EXPECT_EQ(closed.resendRequests, 0);
    ASSERT_EQ(sink.values.size(), 1u);
    EXPECT_EQ(AsFloat(sink.values[0].bits), 4.0f);

    sink.StorePinFloat(kIn - 1, {}, 4.0f);
    sink.PostRunFromScada(0);
    EXPECT_EQ(source.resendRequests, 1);

    sink.RequestPinRefresh(kIn - 1);  // only while running
    EXPECT_EQ(source.resendRequests, 1);
    Send(sink, kRunMode, 1);
    sink.RequestPinRefresh(kIn - 1);
    sink.RequestPinRefresh(99);
    EXPECT_EQ(source.resendRequests, 2);
    EXPECT_EQ(closed.resendRequests, 0);
}

TEST_F(Transport, AFailingReceiverStaysWithItself) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Probe& c = Scheme();
    Link(a, kOut, b, kIn);
    Link(a, kOut, c, kIn);
    // The exception leaves b's RefreshData after the value is recorded. c is linked after b, so it
    // has to be caught around each receiver: one catch around the whole send would spare the
    // caller but cost c its value.
    b.onValue = [](Probe&) { throw std::runtime_error("broken receiver"); };
    EXPECT_NO_THROW(a.SendValue(kOut, {}, 1, kInteger));
    EXPECT_EQ(c.values.size(), 1u);
}

// A send works on the ends it had when it started, but checks each again before delivering: ends
// added meanwhile wait for the next send, and after an unlink or the sender's closing the ends
// concerned get nothing more.
TEST_F(Transport, LinksMayChangeDuringASend) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Probe& c = Scheme();
    Probe& d = Scheme();
    Probe& e = Scheme();
    for (Probe* p : {&b, &c, &d})
        Link(a, kOut, *p, kIn);

    // b unlinks itself, then links e: c and d still get the value, e only from the next send on.
    b.onValue = [&](Probe&) {
        Send(a, kUnlinkPeer, b.Handle(), kOut);
        Link(a, kOut, e, kIn);
        b.onValue = nullptr;
    };
    a.SendValue(kOut, {}, 1, kInteger);
    EXPECT_EQ(c.values.size(), 1u);
    EXPECT_EQ(d.values.size(), 1u);
    EXPECT_TRUE(e.values.empty());

    // c unlinks d, which then gets nothing.
    c.onValue = [&](Probe&) { Send(a, kUnlinkPeer, d.Handle(), kOut); };
    // The ends are now c, d and e. c takes the value and unlinks d, so d stays at one while e gets
    // its first.
    a.SendValue(kOut, {}, 2, kInteger);
    EXPECT_EQ(b.values.size(), 1u);
    EXPECT_EQ(c.values.size(), 2u);
    EXPECT_EQ(d.values.size(), 1u);
    EXPECT_EQ(e.values.size(), 1u);

    // The sender closes during its own send.
    c.onValue = [&](Probe&) { a.Close(); };
    // Only c and e are left. c closes a before e's turn, so e stays at one.
    a.SendValue(kOut, {}, 3, kInteger);
    EXPECT_EQ(e.values.size(), 1u);
}

// Counts the warnings that the loop guard logs.
class WarningCounter {
public:
    WarningCounter() {
        previous_ = qInstallMessageHandler(&Handle);
        count_ = 0;
    }
    ~WarningCounter() { qInstallMessageHandler(previous_); }
    int Count() const { return count_; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg && text.contains(QStringLiteral("loop"))) ++count_;
    }
    // Static because Qt takes a plain function pointer, which cannot carry an object; the
    // constructor sets it back to zero for each counter.
    static inline int count_ = 0;
    QtMessageHandler previous_;
};

TEST_F(Transport, LoopsAreCutAndSendsWorkAfterwards) {
    Probe& a = Scheme();
    Probe& b = Scheme();
    Probe& c = Scheme();
    for (Probe* p : {&a, &b, &c})
        p->forward = true;
    Link(a, kOut, b, kIn);
    Link(b, kOut, a, kIn);
    {
        WarningCounter warnings;
        const auto dropped = tv::SendScope::DroppedOnThisThread();
        a.SendValue(kOut, {}, 1, kInteger);
        EXPECT_GT(tv::SendScope::DroppedOnThisThread(), dropped);
        EXPECT_GT(b.values.size(), 100u);
        EXPECT_EQ(warnings.Count(), 1);
    }

    Link(a, kOut, c, kIn);  // now a branching loop
    Link(c, kOut, a, kIn);
    const auto dropped = tv::SendScope::DroppedOnThisThread();
    // Each pass through a now sends to both b and c, and both send back, so the traffic doubles
    // per round: 20 rounds would make over a million sends. A limit on depth alone would not end
    // this in useful time.
    a.SendValue(kOut, {}, 2, kInteger);
    EXPECT_GT(tv::SendScope::DroppedOnThisThread(), dropped);

    // Each link is held separately at its two ends, so both are told. The links from a to b and c
    // stay, and the last send must reach each once.
    Send(b, kUnlinkPeer, a.Handle(), kOut);
    Send(a, kUnlinkPeer, b.Handle(), kIn);
    Send(c, kUnlinkPeer, a.Handle(), kOut);
    Send(a, kUnlinkPeer, c.Handle(), kIn);
    b.values.clear();
    c.values.clear();
    const auto before = tv::SendScope::DroppedOnThisThread();
    a.SendValue(kOut, {}, 3, kInteger);
    EXPECT_EQ(b.values.size(), 1u);
    EXPECT_EQ(c.values.size(), 1u);
    EXPECT_EQ(tv::SendScope::DroppedOnThisThread(), before);
}

TEST_F(Transport, AChainOfFiveThousandBlocksCarriesAValueToTheEnd) {
    constexpr int kBlocks = 5000;
    std::vector<Probe*> chain;
    for (int i = 0; i < kBlocks; ++i) {
        chain.push_back(&Scheme());
        chain.back()->forward = true;
        if (i > 0) Link(*chain[i - 1], kOut, *chain[i], kIn);
    }
    const auto dropped = tv::SendScope::DroppedOnThisThread();
    // The value passes 4,999 links, all inside this one call. No block is visited twice, so the
    // guard must not take length for a loop: a single drop would lose the value for the rest of
    // the chain.
    chain.front()->SendValue(kOut, QStringLiteral("цепь"), 42, kInteger);
    ASSERT_EQ(chain.back()->values.size(), 1u);
    EXPECT_EQ(chain.back()->values[0].bits, 42u);
    EXPECT_EQ(chain.back()->values[0].label, QStringLiteral("цепь"));
    EXPECT_EQ(tv::SendScope::DroppedOnThisThread(), dropped);
}

}  // namespace
}  // namespace probe
