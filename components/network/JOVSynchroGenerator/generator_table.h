// The settings of the synchronous generator: up to twenty generators that the synchronous-generator unit plays
// together, and the tab-separated line in which they travel as the component's GenList property and the project
// file keeps them.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace jov::network::synchro {

inline constexpr int kSlotCount = 20;

enum class SignalKind : std::int32_t { Sinus = 0, Pulse = 1, File = 2, LogFreqMod = 3, RadioPulse = 4 };
inline constexpr int kKindCount = 5;

// The name the settings dialog shows for a kind; empty for a kind outside the list.
QString SignalKindName(std::int32_t kind);

struct SinusSettings {
    float level = 1;
    float offset = 0;
    float phase = 0;
};

struct PulseSettings {
    float amplitude = 1;
    float offset = 0;
    float duty = 0.5f;
    float phase = 0;
};

// Duration and speed describe the same sweep; only the settings page keeps them consistent.
struct LogFreqModSettings {
    float level = 1;
    float startFrequency = 1;
    float endFrequency = 10;
    float duration = 10;
    float speed = 19.93f;
    bool inversion = false;
};

struct FileReadSettings {
    QString fileName;
    float coefficient = 1;
    bool cycle = false;
    float delay = 0;
    float compression = 0;
    float startTime = 0;  // handed to the unit unchanged
};

struct RadioPulseSettings {
    float level = 1;
    float fillFrequency = 100;
    float repetitionFrequency = 10;
    float offset = 0;
    std::int32_t periods = 1;
    float additionalLevel = 0;
    float additionalPhase = 0;
};

// Every slot keeps a record of every kind, so that changing a kind or the count loses nothing. Kind and channel are
// kept as given, also outside their ranges: the unit receives them in the same form.
struct GeneratorTable {
    std::int32_t count = 1;
    float frequency = 1;
    std::array<std::int32_t, kSlotCount> channel{};
    std::array<std::int32_t, kSlotCount> kind{};
    std::array<SinusSettings, kSlotCount> sinus{};
    std::array<PulseSettings, kSlotCount> pulse{};
    std::array<LogFreqModSettings, kSlotCount> logFreqMod{};
    std::array<FileReadSettings, kSlotCount> file{};
    std::array<RadioPulseSettings, kSlotCount> radioPulse{};

    void Assign(const GeneratorTable& source) { *this = source; }
};

// Twenty lines of 28 tab-separated fields, one for each slot whatever the count; count and frequency are not in it.
QString WriteSettingsLine(const GeneratorTable& table);

// Reads a line as WriteSettingsLine writes it into the slots it covers. It never fails: a missing line, a missing
// field or a token that does not parse leaves what it would have set as it was. Numbers may have a decimal comma.
void ReadSettingsLine(QStringView text, GeneratorTable& table);

}  // namespace jov::network::synchro
