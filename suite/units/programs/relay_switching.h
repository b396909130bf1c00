// The simulated switching units that the relay-switching and port-switching unit programs drive: each is attached to
// one signal processor, addressed by its position in the components' processor list, and keeps its relays as long as
// the process lives, whether or not a program drives it. A relay unit has 16 relays; a port unit has two banks of 20
// keys, the Tx lines and the Rx lines. Relay and key i (from 1) is bit i - 1 of its bank's mask.
#pragma once

#include "suite/units/frame/unit_program.h"

#include <cstdint>

namespace tv::units::relays {

inline constexpr int kRelays = 16;
inline constexpr int kPortKeys = 20;

// What the unit programs are started by.
inline constexpr const char* kRelayUnitName = "RelaySwitching";
inline constexpr const char* kPortUnitName = "PortSwitching";

// The relays of the relay unit at a processor, as a mask; 0 for a unit never switched.
std::uint32_t RelayMask(std::int32_t processor);
// The Tx and Rx keys of the port unit at a processor.
std::uint32_t TxMask(std::int32_t processor);
std::uint32_t RxMask(std::int32_t processor);
// Every unit back to all off, for tests.
void ResetSwitchingUnits();

// A mask as the programs take it from a parameter: the integer part, its low `bits` bits; nothing for a value that is
// not a number or lies beyond 32 bits.
bool MaskFromValue(double value, int bits, std::uint32_t& mask);

// What both programs share: the processor they drive, chosen by index 0. A value that is not a processor position
// (negative, not a number) leaves the program attached to none, and it switches nothing until it is given one.
class SwitchingProgram : public UnitProgram {
protected:
    static constexpr std::int32_t kProcessor = 0;

    // Handles index 0; true when the index was another one and the program is attached.
    bool TakeProcessor(std::int32_t index);
    std::int32_t Processor() const { return processor_; }

    // Nothing is computed on the worker: the switching is done when the parameter arrives.
    void Compute(const UnitParameters&, UnitOutput&, std::stop_token) override {}

private:
    std::int32_t processor_ = 0;
};

// 1 all on, 2 all off, 3 the mask, 10 to 25 one relay off, 30 to 45 one relay on.
class RelaySwitchingProgram : public SwitchingProgram {
public:
    static constexpr std::int32_t kAllOn = 1, kAllOff = 2, kMask = 3, kFirstOff = 10, kFirstOn = 30;

protected:
    void OnParameter(std::int32_t index) override;
};

// 3 the Tx mask, 6 the Rx mask.
class PortSwitchingProgram : public SwitchingProgram {
public:
    static constexpr std::int32_t kTxMask = 3, kRxMask = 6;

protected:
    void OnParameter(std::int32_t index) override;
};

}  // namespace tv::units::relays
