// The configuration-check unit program: it reads a configuration file that lists the devices, the channels with
// their rates and the unit programs a project needs, and on request checks that the server has each device and
// channel (at its rate) and that each program is registered, or that each listed channel works: its samples arrive,
// are finite and are not constant. Each check answers a value block (1 passed, 0 failed) and a text block with its
// message. The file's format: docs/units/configuration-check.md.
#pragma once

#include "suite/units/frame/unit_program.h"

#include <QString>

#include <atomic>
#include <vector>

namespace tv::units {

namespace config_check {

struct DeviceEntry {
    std::int32_t type = 0, serial = 0;
};
struct ChannelEntry {
    QString name;
    double rate = 0;
};
struct Configuration {
    std::vector<DeviceEntry> devices;
    std::vector<ChannelEntry> channels;
    std::vector<QString> programs;
    std::vector<QString> errors;  // lines that say nothing of the format, by their numbers
};

// Reads the configuration text; comments ("#" to the end of the line) and empty lines are passed over.
Configuration ParseConfiguration(const QString& text);

// The verdict of one listed channel on its newest samples.
enum class ChannelState { Working, NoSamples, NotFinite, Constant };
ChannelState JudgeSamples(std::span<const float> samples);

}  // namespace config_check

class ConfigCheckProgram final : public UnitProgram {
public:
    static constexpr const char* kName = "ConfigCheck";
    // Parameters: the configuration file (text), and the two requests, each made by any write.
    static constexpr std::int32_t kFile = 0, kCheckConfiguration = 1, kCheckChannels = 2;
    // Result kinds: the configuration's value and message, the channels' message and value.
    static constexpr std::int32_t kSystemMessage = 0, kConfigurationResult = 1, kChannelMessage = 2, kChannelResult = 3;
    // How much of each channel's newest data the channel check looks at, and how far behind the server's time its
    // newest sample may lie.
    static constexpr double kWindowSeconds = 0.1, kLagSeconds = 1.0;
    static constexpr std::int32_t kLeastSamples = 16;

protected:
    void OnParameter(std::int32_t index) override;
    void Compute(const UnitParameters& parameters, UnitOutput& output, std::stop_token stop) override;

private:
    std::atomic<bool> configurationAsked_{false}, channelsAsked_{false};
};

}  // namespace tv::units
