// Bad arrays on every array input of these components: nothing is read or written outside a buffer (run under the
// address sanitizer), and nothing longer than a host buffer is sent.
#include "tests/components/array/array_fixture.h"

using namespace array_test;

namespace {

class BadInputTest : public ArrayTest {};

TEST_F(BadInputTest, BadArraysStayWithinTheirBuffers) {
    const char* const progIds[] = {
        "JOV.ArrayAnalyzerCtrlValue.1", "JOV.ArrayAnalyzerCtrlUpindex.1", "JOV.ArrayAnalyzerCtrlAbs.1",
        "JOV.ArrayAnalyzerDiff.1",      "JOV.ArrayAnalyzerInteg.1",       "JOV.ArrayAnalyzerNorm.1",
        "JOV.ArrayAnalyzerTrim.1",      "JOV.ArrayAnalyzerRestrict.1",    "JOV.ArrayAnalyzerDB.1",
        "JOV.ArrayAnalyzerConst.1",     "JOV.ArrayAnalyzerHist.1",        "JOV.ArrayAnalyzerMedian.1",
        "JOV.ArrayAnalyzerSort.1",
    };
    const tv::ArrayView three = tv::ArrayView::FromFloats(std::vector<float>{1, kNaN, 3});
    struct Arrival {
        tv::ArrayView array;
        std::int32_t count;
        std::int32_t kind;
    };
    const Arrival arrivals[] = {
        {tv::ArrayView(), 5, jov::kind::kFloatArray},
        {tv::ArrayView::NewFloats(0), 0, jov::kind::kFloatArray},
        {three, -4, jov::kind::kFloatArray},
        {three.WithCount(2), 600000, jov::kind::kFloatArray},  // more than the sender holds, and than any buffer
        {tv::ArrayView::NewStrings(3), 3, jov::kind::kStringArray},
        {tv::ArrayView::NewStrings(3), 3, jov::kind::kFloatArray},  // texts that claim to be floats
    };
    int full = 0;  // arrays sent at the full length of a host buffer
    for (const char* progId : progIds) {
        SCOPED_TRACE(progId);
        rig::Instance& c = Make(progId);
        c.Set(u"IndexOfValue", 550000.0f);
        c.Set(u"CutSize", std::int32_t{1});
        c.Set(u"CutType", QStringLiteral("Left"));
        c.Set(u"Quantity", std::int32_t{3});
        c.SetReportMode(true);
        for (const Arrival& a : arrivals)
            c.SendArray(1, a.array, a.count, a.kind);
        for (std::int32_t pin = 2; pin <= 3; ++pin)
            for (const rig::Sent& sent : c.SentOn(pin)) {
                if (sent.route != rig::Sent::Route::Array) continue;
                EXPECT_LE(sent.count, jov::kArrayCapacity);
                full += sent.count == jov::kArrayCapacity ? 1 : 0;
            }
        for (const std::int32_t count : ReportedCounts(c))
            EXPECT_LE(count, jov::kArrayCapacity);
        c.Call(u"GetValueFromIndex", {std::int32_t{499999}});
    }
    // The long arrival was taken up to a buffer's length by the shaping components, sorting and the trimmer.
    EXPECT_GE(full, 8);
}

}  // namespace
