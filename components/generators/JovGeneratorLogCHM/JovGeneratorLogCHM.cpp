// Logarithmic frequency sweep: a sine whose frequency runs from the start to the end frequency at a rate in octaves
// per minute, once or again and again, on one generator output of a converter device through the generator unit.
#include "components/generators/common/generator_sweep.h"

namespace gen = jov::generators;

class CJovGeneratorLogCHMCtrl final : public gen::CSweepCtrl {
public:
    static constexpr const gen::SweepVariant& kVariant = gen::kLogSweep;
    static void Describe(tv::Members<CJovGeneratorLogCHMCtrl>& m) { DescribeSweep(m); }
    CJovGeneratorLogCHMCtrl() : CSweepCtrl(kVariant) {}
};

JOV_COMPONENT(CJovGeneratorLogCHMCtrl,
              {.progId = "JOV.GeneratorLogCHM.1",
               .name = "Логарифмическая ЧМ",
               .group = jov::Group::Unit,
               .icon = "⇗",
               .help = "Синусоида с логарифмической развёрткой частоты от начальной до конечной с заданной "
                       "скоростью (октав в минуту) на выходе генератора устройства"})
