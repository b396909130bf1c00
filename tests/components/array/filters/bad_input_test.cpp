// Every input of the four components under arrays they cannot use: no view, another element kind, counts past the
// sender's elements, below 1 and past the host's capacity. Nothing may be read or written out of bounds (the asan
// build runs this too), and what is sent never holds more than the host's buffers.
#include "tests/components/array/filters/dsp_fixture.h"

using namespace dsp_test;

namespace {

class BadInputTest : public DspTest {};

TEST_F(BadInputTest, NoArrayIsReadPastItsEnd) {
    const tv::ArrayView views[] = {tv::ArrayView(), tv::ArrayView::NewFloats(0),
                                   tv::ArrayView::FromFloats(std::vector<float>{3, -1, 2}),
                                   tv::ArrayView::NewStrings(4), tv::ArrayView::NewFloats(8).Sub(6, 2)};
    const std::int32_t counts[] = {-5, 0, 1, 2, 7};
    const struct {
        const char* progId;
        std::int32_t inputs;
        std::vector<std::int32_t> outputs;
    } components[] = {
        {"JOV.ArrayAnalyzerLPF.1", 1, {2}},
        {"JOV.ArrayAnalyzerLSFit.1", 2, {3, 4}},
        {"JOV.ArrayAnalyzerSRS.1", 1, {2, 3}},
        {"JOV.ArrayAnalyzerInterpolation.1", 3, {4}},
    };
    rig_.Run(true);
    for (const auto& c : components) {
        SCOPED_TRACE(c.progId);
        rig::Instance& component = Make(c.progId);
        if (QString::fromUtf8(c.progId).contains(u"SRS")) {
            component.Set(u"LastFrequency", 20.0f);  // one frequency, to keep the long arrays quick
            component.Set(u"FreqsInOctave", 1);
        }
        for (const char* type : {"интегрирующий 2", "Linear (log.)", "Power", "Spline", "Linear"}) {
            component.Set(u"Type", QString::fromUtf8(type));
            component.Set(u"filterType", QString::fromUtf8(type));
            for (std::int32_t pin = 1; pin <= c.inputs; ++pin)
                for (const tv::ArrayView& view : views)
                    for (std::int32_t count : counts)
                        for (std::int32_t kind : {jov::kind::kFloatArray, jov::kind::kStringArray})
                            component.SendArray(pin, view, count, kind);
        }
        for (std::int32_t pin = 1; pin <= c.inputs; ++pin)
            component.SendArray(pin, views[2], jov::kArrayCapacity + 1, jov::kind::kFloatArray);
        for (std::int32_t pin : c.outputs)
            for (const rig::Sent& sent : component.SentOn(pin))
                EXPECT_LE(sent.count, jov::kArrayCapacity);
    }
}

}  // namespace
