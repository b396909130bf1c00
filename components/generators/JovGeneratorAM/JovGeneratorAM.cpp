// Amplitude modulation: a carrier sine whose amplitude a slower sine moves by the given depth, played on one generator
// output of a converter device through the generator unit.
#include "components/generators/common/modulation_generator.h"

namespace {

constexpr jov::generators::ModulationSpec kSpec{
    .kind = jov::generators::kind::kAmplitudeModulation,
    .caption = "Амплитудная модуляция",
    .modulationFrequencyPin = "Частота амплитудной модуляции",
    .levelPin = "Уровень сигнала амплитудной модуляции",
    .depthPin = "Глубина амплитудной модуляции",
    .depthProperty = "Глубина амплитудной модуляции, от 0 до 1: доля уровня, на которую меняется амплитуда",
};

}  // namespace

class CJovGeneratorAMCtrl final : public jov::generators::CModulationGenerator<kSpec> {};

JOV_COMPONENT(CJovGeneratorAMCtrl, {.progId = "JOV.GeneratorAM.1",
                                    .name = "Амплитудная модуляция",
                                    .group = jov::Group::Unit,
                                    .icon = "AM",
                                    .help = "Амплитудно-модулированный синусоидальный сигнал на выходе генератора "
                                            "устройства"})
