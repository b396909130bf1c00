// The standard simulated devices: one of each kind that the device family serves, the meter and the recorder.
#include "suite/adc/simulation.h"

namespace tv::adc::sim {

std::vector<DeviceModel> StandardModels() {
    std::vector<DeviceModel> models;
    auto add = [&](DeviceModel m) { models.push_back(std::move(m)); };
    add({.type = 17,
         .name = "JOV 230 (sim)",
         .serial = 2301,
         .revision = 3,
         .adcChannels = 4,
         .adcBits = 24,
         .dacChannels = 2,
         .dacBits = 24,
         .softAttenuation = true,
         .icp = true,
         .adcRates = {100000, 50000, 25000, 10000, 5000},
         .dacRates = {100000, 50000, 25000},
         .gains = {1, 10, 100}});
    add({.type = 10,
         .name = "JOV 210 (sim)",
         .serial = 2101,
         .adcChannels = 2,
         .adcBits = 16,
         .dacChannels = 1,
         .dacBits = 16,
         .adcRates = {50000, 25000, 5000},
         .dacRates = {50000, 25000},
         .gains = {1, 2, 4, 8}});
    add({.type = 16,
         .name = "JOV 220 (sim)",
         .serial = 2201,
         .revision = 2,
         .adcChannels = 8,
         .adcBits = 24,
         .dacChannels = 2,
         .dacBits = 16,
         .adcRates = {50000, 25000, 10000},
         .dacRates = {50000, 25000},
         .gains = {1, 10, 100, 1000}});
    add({.type = 15,
         .name = "JOV 0zir2 (sim)",
         .serial = 1501,
         .revision = 2,
         .adcChannels = 2,
         .adcBits = 24,
         .dacChannels = 1,
         .dacBits = 24,
         .softAttenuation = true,
         .adcRates = {25000, 5000},
         .dacRates = {25000},
         .gains = {1, 10},
         .gainError = 0.02,
         .dcError = 0.003});
    add({.type = 14,
         .name = "JOV 0did4 (sim)",
         .serial = 1401,
         .adcChannels = 4,
         .adcBits = 24,
         .adcRates = {25000, 12500},
         .gains = {1, 3.16, 10, 31.6, 100}});
    add({.type = 12,
         .name = "JOV 110 (sim)",
         .serial = 1101,
         .revision = 4,
         .adcChannels = 1,
         .adcBits = 24,
         .adcRates = {48000, 24000},
         .gains = {1, 10, 100},
         .extra = Extra::Meter});
    add({.type = 19,
         .name = "JOV 240 (sim)",
         .serial = 2401,
         .adcChannels = 4,
         .adcBits = 24,
         .adcRates = {1000, 500},
         .gains = {1},
         .extra = Extra::Recorder,
         .uart = true});
    return models;
}

DeviceModel StandardModel(std::int32_t type) {
    for (DeviceModel& m : StandardModels())
        if (m.type == type) return m;
    return {};
}

std::array<std::int16_t, 36> DefaultMeterSettings() {
    std::array<std::int16_t, 36> words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::int16_t>(100 + i);  // words the meter keeps for itself, passed back as read
    words[13] = 1;                                      // RMS
    words[22] = 0;                                      // vibration filter HP1
    words[23] = 21;                                     // weighting A
    words[26] = words[27] = words[28] = 0;
    words[29] = 0;  // sound level meter
    return words;
}

}  // namespace tv::adc::sim
