// The ranges and couplings of the synchronous generator's settings pages. A take that would leave a coupled field
// without a finite value (a sweep over zero hertz, a zero duration or speed) is refused like text that does not
// parse, so that no such value is stored.
#include "components/network/JOVSynchroGenerator/generator_settings.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <cmath>

namespace jov::network::synchro {

namespace {

constexpr double kL = kLevelLimit;
constexpr double kF = kFrequencyLimit;
const double kSqrt2 = std::sqrt(2.0);

Range Phase(const GeneratorTable&, int) {
    return {0, 360, 0.1};
}

// The sweep's duration follows its speed; refused when the octaves or the speed make it other than finite.
bool CoupleDuration(LogFreqModSettings& sweep) {
    const double duration = OctaveCount(sweep) / sweep.speed * 60;
    if (!std::isfinite(duration)) return false;
    sweep.duration = static_cast<float>(duration);
    return true;
}

// A sweep frequency that meets the other is moved 0.01 Hz off it, on the side where it lay before.
bool TakeSweepFrequency(LogFreqModSettings& sweep, bool start, double value) {
    const LogFreqModSettings before = sweep;
    float& field = start ? sweep.startFrequency : sweep.endFrequency;
    const float other = start ? sweep.endFrequency : sweep.startFrequency;
    field = static_cast<float>(value);
    if (tv::WithinTolerance<double>(field, other)) {
        const bool endWasHigher = before.endFrequency > before.startFrequency;
        const bool below = start ? endWasHigher : !endWasHigher;
        field = static_cast<float>(below ? other - 0.01 : other + 0.01);
    }
    if (CoupleDuration(sweep)) return true;
    sweep = before;
    return false;
}

const FieldRule kSinus[] = {
    {"Уровень, В", 4,
     [](const GeneratorTable& t, int s) {
         return Range{0, (kL - t.sinus[s].offset) / kSqrt2, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.sinus[s].level = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.sinus[s].level); }},
    {"Смещение, В", 4,
     [](const GeneratorTable& t, int s) {
         const double room = kL - t.sinus[s].level * kSqrt2;
         return Range{-room, room, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.sinus[s].offset = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.sinus[s].offset); }},
    {"Фаза, град", 1, Phase, [](GeneratorTable& t, int s, double v) { return t.sinus[s].phase = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.sinus[s].phase); }},
};

const FieldRule kPulse[] = {
    {"Уровень, В", 4,
     [](const GeneratorTable& t, int s) {
         return Range{0, kL - t.pulse[s].offset, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.pulse[s].amplitude = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.pulse[s].amplitude); }},
    {"Смещение, В", 4,
     [](const GeneratorTable& t, int s) {
         return Range{-kL, kL - t.pulse[s].amplitude, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.pulse[s].offset = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.pulse[s].offset); }},
    {"Скважность", 4,
     [](const GeneratorTable&, int) {
         return Range{0, 1, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.pulse[s].duty = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.pulse[s].duty); }},
    {"Фаза, град", 1, Phase, [](GeneratorTable& t, int s, double v) { return t.pulse[s].phase = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.pulse[s].phase); }},
};

const FieldRule kFile[] = {
    {"Коэффициент", 3,
     [](const GeneratorTable&, int) {
         return Range{0.001, 1000, 0.001};
     },
     [](GeneratorTable& t, int s, double v) { return t.file[s].coefficient = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.file[s].coefficient); }},
    {"Задержка, с", 1,
     [](const GeneratorTable&, int) {
         return Range{0, 60, 0.1};
     },
     [](GeneratorTable& t, int s, double v) { return t.file[s].delay = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.file[s].delay); }},
    {"Сжатие, %", 1,
     [](const GeneratorTable&, int) {
         return Range{-1000, 90, 0.1};
     },
     [](GeneratorTable& t, int s, double v) { return t.file[s].compression = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.file[s].compression); }},
};

const FieldRule kSweep[] = {
    {"Уровень, В", 4,
     [](const GeneratorTable&, int) {
         return Range{0, kL / kSqrt2, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.logFreqMod[s].level = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.logFreqMod[s].level); }},
    {"Нач. частота, Гц", 2,
     [](const GeneratorTable&, int) {
         return Range{0.01, kF * 0.5, 0.01};
     },
     [](GeneratorTable& t, int s, double v) { return TakeSweepFrequency(t.logFreqMod[s], true, v); },
     [](const GeneratorTable& t, int s) { return double(t.logFreqMod[s].startFrequency); }},
    {"Кон. частота, Гц", 2,
     [](const GeneratorTable&, int) {
         return Range{0.01, kF * 0.5, 0.01};
     },
     [](GeneratorTable& t, int s, double v) { return TakeSweepFrequency(t.logFreqMod[s], false, v); },
     [](const GeneratorTable& t, int s) { return double(t.logFreqMod[s].endFrequency); }},
    {"Длительность, с", 1,
     [](const GeneratorTable& t, int s) {
         return Range{1, OctaveCount(t.logFreqMod[s]) / 0.1 * 60, 0.1};
     },
     [](GeneratorTable& t, int s, double v) {
         LogFreqModSettings& sweep = t.logFreqMod[s];
         const double speed = OctaveCount(sweep) / v * 60;
         if (!std::isfinite(speed)) return false;
         sweep.duration = float(v);
         sweep.speed = float(speed);
         return true;
     },
     [](const GeneratorTable& t, int s) { return double(t.logFreqMod[s].duration); }},
    {"Скрость, окт/мин", 2,
     [](const GeneratorTable& t, int s) {
         return Range{0.1, OctaveCount(t.logFreqMod[s]) * 60, 0.01};
     },
     [](GeneratorTable& t, int s, double v) {
         LogFreqModSettings& sweep = t.logFreqMod[s];
         const double duration = OctaveCount(sweep) / v * 60;
         if (!std::isfinite(duration)) return false;
         sweep.speed = float(v);
         sweep.duration = float(duration);
         return true;
     },
     [](const GeneratorTable& t, int s) { return double(t.logFreqMod[s].speed); }},
};

const FieldRule kRadio[] = {
    {"Уровень, В", 4,
     [](const GeneratorTable&, int) {
         return Range{0, kL / kSqrt2, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.radioPulse[s].level = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.radioPulse[s].level); }},
    {"Частота зап., Гц", 2,
     [](const GeneratorTable& t, int s) {
         const RadioPulseSettings& r = t.radioPulse[s];
         return Range{std::max(0.5, 1 / (r.repetitionFrequency * RangePeriods(r))), kF * 0.5, 0.01};
     },
     [](GeneratorTable& t, int s, double v) { return t.radioPulse[s].fillFrequency = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.radioPulse[s].fillFrequency); }},
    {"Частота сл., Гц", 2,
     [](const GeneratorTable& t, int s) {
         const RadioPulseSettings& r = t.radioPulse[s];
         return Range{0.01, r.fillFrequency / RangePeriods(r), 0.01};
     },
     [](GeneratorTable& t, int s, double v) { return t.radioPulse[s].repetitionFrequency = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.radioPulse[s].repetitionFrequency); }},
    {"Смещение, В", 4,
     [](const GeneratorTable& t, int s) {
         const double room = kL - t.radioPulse[s].level * kSqrt2;
         return Range{-room, room, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.radioPulse[s].offset = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.radioPulse[s].offset); }},
    {"Количество пер.", -1,
     [](const GeneratorTable& t, int s) {
         const RadioPulseSettings& r = t.radioPulse[s];
         return Range{0, double(r.fillFrequency) / r.repetitionFrequency, 1};
     },
     [](GeneratorTable& t, int s, double v) { return t.radioPulse[s].periods = static_cast<std::int32_t>(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.radioPulse[s].periods); }},
    {"Уровень (доп.), В", 4,
     [](const GeneratorTable&, int) {
         return Range{0, kL / kSqrt2, 1e-4};
     },
     [](GeneratorTable& t, int s, double v) { return t.radioPulse[s].additionalLevel = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.radioPulse[s].additionalLevel); }},
    {"Фаза (доп.), град", 1, Phase,
     [](GeneratorTable& t, int s, double v) { return t.radioPulse[s].additionalPhase = float(v), true; },
     [](const GeneratorTable& t, int s) { return double(t.radioPulse[s].additionalPhase); }},
};

}  // namespace

double OctaveCount(const LogFreqModSettings& sweep) {
    return std::fabs(std::log2(double(sweep.endFrequency) / double(sweep.startFrequency)));
}

double RangePeriods(const RadioPulseSettings& radio) {
    return radio.periods == 0 ? 0.5 : double(radio.periods);
}

std::span<const FieldRule> PageRules(int kind) {
    switch (kind) {
        case 0:
            return kSinus;
        case 1:
            return kPulse;
        case 2:
            return kFile;
        case 3:
            return kSweep;
        case 4:
            return kRadio;
        default:
            return {};
    }
}

}  // namespace jov::network::synchro
