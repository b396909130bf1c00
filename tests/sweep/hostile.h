// Hostile values for every kind of input a component takes: on pins by route (numbers, doubles, arrays, typed values
// and channel texts) and on properties by their variant type. Each list holds the fixed extremes; a seeded generator
// adds random bit patterns and sizes, so that a longer round finds more.
#pragma once

#include "tests/support/rig.h"

#include "platform/automation/variant.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sweep {

// One input sent to one pin, named so that a failure tells which.
struct PinInput {
    std::string what;
    std::function<void(rig::Instance&, std::int32_t pin)> send;
};

// Every kind of value on every route, whatever the pin's type: a pin of one type must shrug off the others.
// `fullArray` adds arrays of the host buffer's whole capacity. `random` draws the extra inputs.
std::vector<PinInput> PinInputs(std::mt19937& random, bool fullArray);

// Channel texts as a channel list sends them (an integer of kind 5 with the channel's name in the label), for the
// given server channel, and broken ones.
std::vector<PinInput> ChannelInputs(std::int32_t channelId, const QString& channelName);

// Values for a property of the given type, then values of every other kind.
std::vector<tv::Variant> PropertyValues(tv::VarType type, std::mt19937& random);

// Texts that break naive code: empty, 10^5 characters, control characters, lone surrogates, format directives.
const std::vector<QString>& OddTexts();

// A readable name of a variant for a failure message.
std::string Describe(const tv::Variant& value);

}  // namespace sweep
