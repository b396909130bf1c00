// The client of the measurement-server control Ostrel: one typed method per dispatch id that the program and the
// components use. Without the control's window no call is made and each method gives its preset answer: -101 for
// integers, -101.0 for floating results, an empty text for texts; by-reference outputs stay as they were.
#pragma once

#include "suite/clients/control_client.h"

#include "platform/automation/array.h"

#include <span>

namespace tv {

class CDOstrel : public ControlClient {
public:
    static const QUuid kClassId;
    static constexpr float kNoAnswerFloat = -101.0f;
    static constexpr double kNoAnswerDouble = -101.0;

    // The component requests that the host answers from its server (event ids of the component contract).
    enum Request : DispId {
        kRequestMaxQuanDac = 120,
        kRequestCurrentTime = 121,
        kRequestGetData = 122,
        kRequestKeepChannelInUse = 123,
    };

    CDOstrel() : ControlClient(kClassId) {}

    std::int32_t Connect();     // 0 connected, -1 .. -8 the server's connection errors
    std::int32_t Disconnect();  // also known as Detach
    std::int32_t Detach() { return Disconnect(); }

    std::int32_t GetChannelCount();  // channels are 0 .. count-1
    float GetChannelFrequency(std::int32_t channel);
    std::int32_t GetSampleLimit();
    QString GetChannelName(std::int32_t channel);
    QString GetChannelUnit(std::int32_t channel);
    float GetChannelMaxLevel(std::int32_t channel);
    float GetChannelMinLevel(std::int32_t channel);
    float GetChannelReference(std::int32_t channel);
    float GetChannelAuxValue(std::int32_t channel) { return GetChannelReference(channel); }
    float GetChannelLevel(std::int32_t channel);
    float GetChannelOffset(std::int32_t channel);
    float GetChannelSensitivity(std::int32_t channel);
    QString GetChannelInfoFile(std::int32_t channel);
    std::int32_t GetChannelDeviceType(std::int32_t channel);
    std::int32_t GetChannelDeviceNumber(std::int32_t channel);
    std::int32_t GetChannelType(std::int32_t channel);
    std::int32_t KeepChannelInUse(std::int32_t channel);  // -1 = the channel is gone
    double GetChannelTime(std::int32_t channel);          // seconds of server time of the newest sample

    // count samples at frequency / 10^decimation, the last at `time`, into the buffer; 0 when delivered, and the
    // buffer untouched otherwise.
    std::int32_t GetData(std::int32_t channel, std::int32_t decimation, double time, std::int32_t count,
                         const ArrayView& buffer);
    // GetData with decimation 0 and count 1 into `value`; without a window the value stays as it was.
    std::int32_t GetOneValue(std::int32_t channel, double time, float& value);
    std::int32_t GetBufferLength(std::int32_t decimation);
    std::int32_t GetChannelBufferLength(std::int32_t channel) { return GetBufferLength(channel); }

    std::int32_t GetChannelId(std::int32_t index, std::int32_t& id);  // id stays as it was on failure
    QString GetChannelNameById(std::int32_t id);
    QString GetChannelNameAt(std::int32_t index);

    // The caller's own virtual channels, numbered from 0.
    std::int32_t InitVirtualChannels(std::int32_t count);
    std::int32_t CreateVirtualChannel(std::int32_t index, QString& name, QString& unit, float frequency, float maxLevel,
                                      float minLevel, float reference);
    // 0 when the samples were appended; a refusal is for the caller to record.
    [[nodiscard]] std::int32_t WriteVirtualData(std::int32_t index, double time, std::int32_t count,
                                                const ArrayView& buffer);
    std::int32_t GetVirtualChannelId(std::int32_t index, std::int32_t& id);
    std::int32_t RemoveVirtualChannels();

    // The digital port of a device; negative = none.
    std::int32_t GetPortLineCount(std::int32_t device);
    std::int32_t GetPortOutputMask(std::int32_t device);
    std::int32_t GetPortInputs(std::int32_t device);
    std::int32_t GetPortOutputs(std::int32_t device);
    std::int32_t SetPortOutputMask(std::int32_t device, std::int32_t bits);
    std::int32_t SetPortOutputs(std::int32_t device, std::int32_t bits);
    std::int32_t SetIcpMode(std::int32_t device, std::int32_t channel, std::int32_t mode);

    std::int32_t GetMaxQuanDac();  // the number of generator outputs
    std::int32_t GetConfigNumber();
    double GetServerStartTime();  // seconds since 1970-01-01 UTC
    double GetServerTime();       // seconds since the server's start

    std::int32_t GetEventWindow(std::int32_t channel, double& time, std::int32_t& count, std::int32_t& key);
    std::int32_t ReadEventWindow(std::int32_t channel, std::int32_t key, double& time, std::int32_t& count,
                                 const ArrayView& buffer);

    // Answers one of the four component requests (event id and the event's own arguments, after the sender's control
    // id) as the host does: true when the event was one of them.
    bool AnswerRequest(DispId event, std::span<Variant> args);
};

}  // namespace tv
