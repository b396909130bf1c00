// Frequency modulation: a carrier sine whose frequency a slower sine moves by the given depth, played on one generator
// output of a converter device through the generator unit.
#include "components/generators/common/modulation_generator.h"

namespace {

constexpr jov::generators::ModulationSpec kSpec{
    .kind = jov::generators::kind::kFrequencyModulation,
    .caption = "Частотная модуляция",
    .modulationFrequencyPin = "Частота частотной модуляции",
    .levelPin = "Уровень сигнала частотной модуляции",
    .depthPin = "Глубина частотной модуляции",
    .depthProperty = "Глубина частотной модуляции: наибольшее отклонение частоты в долях частоты несущей",
};

}  // namespace

class CJovGeneratorCHMCtrl final : public jov::generators::CModulationGenerator<kSpec> {};

JOV_COMPONENT(CJovGeneratorCHMCtrl, {.progId = "JOV.GeneratorCHM.1",
                                     .name = "Частотная модуляция",
                                     .group = jov::Group::Unit,
                                     .icon = "FM",
                                     .help = "Частотно-модулированный синусоидальный сигнал на выходе генератора "
                                             "устройства"})
