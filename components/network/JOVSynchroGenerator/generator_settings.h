// The synchronous generator's settings dialog, and the rules by which its pages range and couple their fields: the
// signal stays within the level limit and the frequencies stay consistent. The rules are plain functions over the
// records, so that they are tested without the dialog.
#pragma once

#include "components/network/JOVSynchroGenerator/generator_table.h"

#include <optional>
#include <span>

namespace jov::network::synchro {

inline constexpr double kLevelLimit = 10.0;         // volts
inline constexpr double kFrequencyLimit = 1000000;  // hertz

struct Range {
    double minimum = 0;
    double maximum = 0;
    double step = 0;
};

// |log2(end / start)|: the sweep's octaves.
double OctaveCount(const LogFreqModSettings& sweep);
// The periods of a radio pulse as its ranges take them: 0.5 for none.
double RangePeriods(const RadioPulseSettings& radio);

// One field of a page: its label, decimals ("%d" for -1), its range as the page sets it, and how a value typed or
// moved into it is taken. Take answers false where the value must be refused, as a text that does not parse is.
struct FieldRule {
    const char* label;
    int decimals;
    Range (*range)(const GeneratorTable& table, int slot);
    bool (*take)(GeneratorTable& table, int slot, double value);
    double (*value)(const GeneratorTable& table, int slot);
};

// The rules of the page of a kind (0 to 4), in the order of its rows.
std::span<const FieldRule> PageRules(int kind);

// Opens the dialog on a copy of `table`, the channel list holding `dacCount` entries; the edited copy on OK.
std::optional<GeneratorTable> EditGeneratorTable(const GeneratorTable& table, std::int32_t dacCount);

}  // namespace jov::network::synchro
