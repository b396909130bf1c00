// Envelope: the magnitude of the analytic signal of a real array.
#include "components/array/common/transforms.h"

namespace {

using jov::array::TransformPin;

// Describes an envelope component entirely as data: this pin table and the spec below are all that
// is specific to it, and CTransformCtrl does the work. For a steady sine of amplitude 2 the
// envelope is ideally 2 throughout.
constexpr TransformPin kPins[] = {
    {1, true, 0.5f, "{ Y }", "Массив", true, false},
    {2, false, 0.5f, "{ Y }", "Выходной массив", true, true},
};
constexpr jov::array::TransformSpec kSpec{jov::array::Transform::Envelope, "Огибающая", 0x30000, kPins};

}  // namespace

// Empty because the transform and pins come from the template argument.
class CJovArrayAnalyzerEnvelopeCtrl final : public jov::array::CTransformCtrl<kSpec> {};

JOV_COMPONENT(CJovArrayAnalyzerEnvelopeCtrl, {.progId = "JOV.ArrayAnalyzerEnvelope.1",
                                              .name = "Огибающая",
                                              .group = jov::Group::Array,
                                              .icon = "◠",
                                              .help = "Огибающая входного массива по его аналитическому сигналу"})
