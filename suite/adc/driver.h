// The makers' ADC/DAC driver as the device components call it. Every call takes the device type code and the device's
// number among the devices of that type first and answers 0 on success. A device is opened before and closed after
// each operation; open and close need not balance.
//
// Here it is served by the simulated devices of simulation.h: there is no hardware behind these calls.
#pragma once

#include "suite/adc/command_block.h"

#include <cstdint>

namespace tv::adc {

// Answers of the driver besides 0.
inline constexpr std::int32_t kNoDevice = -1;          // no present device of that type and number
inline constexpr std::int32_t kNotOpen = -2;           // the device was not opened
inline constexpr std::int32_t kNotSupported = -3;      // the device has no such part (no DAC, no meter, no UART)
inline constexpr std::int32_t kBadArgument = -4;       // a channel, size or buffer out of range
inline constexpr std::int32_t kCallFailed = -5;        // the device did not answer the call
inline constexpr std::int32_t kNothingToReceive = -6;  // a receive with no reply pending
inline constexpr std::int32_t kEndOfList = 512;        // a list call past the last entry; its value is dropped

// The scan over the driver's devices: types 0 to 19, numbers 0 to 136.
inline constexpr std::int32_t kLastDeviceType = 19;
inline constexpr std::int32_t kLastDeviceNumber = 136;
// The first failing number below this one ends a type's low range; the scan goes on at kHighRangeStart.
inline constexpr std::int32_t kLowRangeEnd = 66;
inline constexpr std::int32_t kHighRangeStart = 67;
// The bytes of a device name, its terminating zero included.
inline constexpr std::int32_t kNameBytes = 16;

std::int32_t AdqOpen(std::int32_t type, std::int32_t number);
std::int32_t AdqClose(std::int32_t type, std::int32_t number);
std::int32_t AdqExclusive1Open(std::int32_t type, std::int32_t number);
std::int32_t AdqExclusive1Close(std::int32_t type, std::int32_t number);

// Identity. The name arrives as zero-terminated 8-bit text within `size` bytes.
std::int32_t AdqGetNameDevice(std::int32_t type, std::int32_t number, char* name, std::int32_t size);
std::int32_t AdqGetSerialNumberDSP(std::int32_t type, std::int32_t number, std::int32_t* serial);
std::int32_t AdqGetRevisionDSP(std::int32_t type, std::int32_t number, std::int32_t* revision);

// Capabilities; a nonzero answer in `value` means present or available.
std::int32_t AdqGetEnableADC(std::int32_t type, std::int32_t number, std::int32_t* value);
std::int32_t AdqGetEnableDAC(std::int32_t type, std::int32_t number, std::int32_t* value);
std::int32_t AdqGetQuantityChannelADC(std::int32_t type, std::int32_t number, std::int32_t* count);
std::int32_t AdqGetQuantityChannelDAC(std::int32_t type, std::int32_t number, std::int32_t* count);
std::int32_t AdqGetBitsADC(std::int32_t type, std::int32_t number, std::int32_t* bits);
std::int32_t AdqGetBitsDAC(std::int32_t type, std::int32_t number, std::int32_t* bits);
std::int32_t AdqFindSoftAtten(std::int32_t type, std::int32_t number, std::int32_t* value);
std::int32_t AdqFindHCPADC(std::int32_t type, std::int32_t number, std::int32_t* value);
std::int32_t AdqGetInputADC(std::int32_t type, std::int32_t number, std::int32_t channel, std::int32_t* enabled);

// Lists: `next` 0 gives the first entry (a nonzero answer: the list is empty), 1 the next one; kEndOfList answers the
// call past the last entry.
std::int32_t AdqGetListFreqADC(std::int32_t type, std::int32_t number, std::int32_t next, double* rate);
std::int32_t AdqGetListFreqDAC(std::int32_t type, std::int32_t number, std::int32_t next, double* rate);
std::int32_t AdqGetListJovInputGain(std::int32_t type, std::int32_t number, std::int32_t next, double* gain);

// Values; a set answers through `taken` what the device really took.
std::int32_t AdqGetFreqADC(std::int32_t type, std::int32_t number, double* rate);
std::int32_t AdqGetFreqDAC(std::int32_t type, std::int32_t number, double* rate);
std::int32_t AdqSetFreqADC(std::int32_t type, std::int32_t number, double wanted, double* taken);
std::int32_t AdqSetFreqDAC(std::int32_t type, std::int32_t number, double wanted, double* taken);
std::int32_t AdqGetJovInputGain(std::int32_t type, std::int32_t number, std::int32_t channel, double* gain);
std::int32_t AdqGetAttenDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double* attenuation);
std::int32_t AdqSetJovInputGain(std::int32_t type, std::int32_t number, std::int32_t channel, double wanted,
                                double* taken);
std::int32_t AdqSetAttenDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double wanted, double* taken);

// Calibration of a channel: what it reads is coefficient · input + offset (volts). Save keeps the device's data across
// runs; the defaults are coefficient 1 and offset 0.
std::int32_t AdqGetCalibrDataADC(std::int32_t type, std::int32_t number, std::int32_t channel, double* coefficient,
                                 double* offset);
std::int32_t AdqGetCalibrDataDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double* coefficient,
                                 double* offset);
std::int32_t AdqSetCalibrDataADC(std::int32_t type, std::int32_t number, std::int32_t channel, double coefficient,
                                 double offset);
std::int32_t AdqSetCalibrDataDAC(std::int32_t type, std::int32_t number, std::int32_t channel, double coefficient,
                                 double offset);
std::int32_t AdqSaveCalibrData(std::int32_t type, std::int32_t number);
std::int32_t AdqSetDefaultCalibrData(std::int32_t type, std::int32_t number);

// Commands: one block out, its reply into the same block; `size` is the block's size in bytes (512).
std::int32_t AdqSendCommand(std::int32_t type, std::int32_t number, DeviceCommandBlock* block, std::int32_t* size);
std::int32_t AdqReceiveCommand(std::int32_t type, std::int32_t number, DeviceCommandBlock* block, std::int32_t* size);

// Recorders: four voltages and the temperature; the information record; the switch into recording.
std::int32_t AdqReadUT(std::int32_t type, std::int32_t number, float* u1, float* u2, float* u3, float* u4,
                       float* temperature);
std::int32_t AdqGetInfo(std::int32_t type, std::int32_t number, DeviceInfoRecord* info);
std::int32_t AdqSetRegistratorMode(std::int32_t type, std::int32_t number);

// The device's UART: switched on or off; a write takes `count` bytes and answers how many went; a read takes up to
// `count` bytes and answers how many came.
std::int32_t AdqSwitchUART(std::int32_t type, std::int32_t number, std::int32_t on, std::int32_t port);
std::int32_t AdqWriteUART(std::int32_t type, std::int32_t number, const std::uint8_t* bytes, std::int32_t* count);
std::int32_t AdqReadFromUART(std::int32_t type, std::int32_t number, std::uint8_t* buffer, std::int32_t* count);
std::int32_t AdqResetAM(std::int32_t type, std::int32_t number);

}  // namespace tv::adc
