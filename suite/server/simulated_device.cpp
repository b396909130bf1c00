// The simulated device's channels and the signals each of them computes.
#include "suite/server/simulated_device.h"

namespace tv::server::simulated {
namespace {

ChannelSpec Spec(const char* name, const char* unit, double rate, float maxLevel, float minLevel, float offset) {
    ChannelSpec spec;
    spec.name = QString::fromUtf8(name);
    spec.unit = QString::fromUtf8(unit);
    spec.rate = rate;
    spec.maxLevel = maxLevel;
    spec.minLevel = minLevel;
    spec.offset = offset;
    spec.type = ChannelType::Input;
    return spec;
}

}  // namespace

QString DeviceName() {
    return QStringLiteral("Simulated device (no hardware)");
}

std::vector<Channel> Channels() {
    std::vector<Channel> channels;
    channels.push_back({Spec("Simulated tone 50 Hz", "V", kTone50Rate, 10, -10, 0), MakeTone(kTone50)});
    channels.push_back({Spec("Simulated tone 1 kHz", "V", kTone1kRate, 10, -10, 0), MakeTone(kTone1k)});
    channels.push_back({Spec("Simulated noise", "V", kNoiseRate, 10, -10, 0), MakeNoise(kNoiseSeed, kNoiseSigma)});
    channels.push_back({Spec("Simulated drift", "°C", kDriftRate, 50, 0, 20), MakeTone(kDrift)});
    // The pulses open an event window each (their level crosses half the maximum).
    channels.push_back({Spec("Simulated pulses", "V", kPulsesRate, 10, -10, 0), MakePulses(kPulses)});
    for (int n = 0; n < kGenerators; ++n) {
        // Generator components look their output up by exactly this name.
        ChannelSpec spec = Spec("", "V", kGeneratorRate, 10, -10, 0);
        spec.name = QStringLiteral("Generator %1").arg(n + 1);
        spec.type = ChannelType::GeneratorOutput;
        channels.push_back({spec, MakeSilence()});
    }
    return channels;
}

}  // namespace tv::server::simulated
