// Linear frequency sweep: a sine whose frequency runs from the start to the end frequency at a rate in Hz per second,
// once or again and again, on one generator output of a converter device through the generator unit.
#include "components/generators/common/generator_sweep.h"

namespace gen = jov::generators;

class CJovGeneratorLinCHMCtrl final : public gen::CSweepCtrl {
public:
    static constexpr const gen::SweepVariant& kVariant = gen::kLinearSweep;
    static void Describe(tv::Members<CJovGeneratorLinCHMCtrl>& m) { DescribeSweep(m); }
    CJovGeneratorLinCHMCtrl() : CSweepCtrl(kVariant) {}
};

JOV_COMPONENT(CJovGeneratorLinCHMCtrl,
              {.progId = "JOV.GeneratorLinCHM.1",
               .name = "Линейная ЧМ",
               .group = jov::Group::Unit,
               .icon = "↗",
               .help = "Синусоида с линейной развёрткой частоты от начальной до конечной с заданной скоростью (Гц/с) "
                       "на выходе генератора устройства"})
