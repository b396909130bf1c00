// The measurement server as the model uses it: the channel queries behind the channel lists that the host pushes
// into components, and the four requests that components make of the server through the host. The program puts its
// server client behind it (ChannelServerOf), tests put a simulated list.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/automation/variant.h"

#include <QString>

#include <cstdint>
#include <span>

namespace tv {

class ChannelServer {
public:
    virtual ~ChannelServer() = default;

    // Whether the server's control has a window; without one the model pushes empty lists.
    virtual bool HasWindow() const = 0;
    virtual std::int32_t GetChannelCount() = 0;
    // Writes the id of the channel at `index`; `id` stays as it was when the server gives none.
    virtual std::int32_t GetChannelId(std::int32_t index, std::int32_t& id) = 0;
    virtual QString GetChannelName(std::int32_t channel) = 0;
    virtual float GetChannelFrequency(std::int32_t channel) = 0;
    virtual QString GetChannelUnit(std::int32_t channel) = 0;
    virtual float GetChannelAuxValue(std::int32_t channel) = 0;
    virtual std::int32_t GetChannelType(std::int32_t channel) = 0;
    virtual std::int32_t GetChannelDeviceType(std::int32_t channel) = 0;
    virtual std::int32_t GetChannelDeviceNumber(std::int32_t channel) = 0;
    // Answers one of the component requests 120 to 123 (the event's arguments after the sender); true when it was
    // one of them.
    virtual bool AnswerRequest(DispId event, std::span<Variant> args) = 0;
};

// A server client with the methods of the measurement server's client class, seen as a ChannelServer.
template <class Client>
class ChannelServerOf final : public ChannelServer {
public:
    explicit ChannelServerOf(Client& client) : client_(client) {}

    bool HasWindow() const override { return client_.HasWindow(); }
    std::int32_t GetChannelCount() override { return client_.GetChannelCount(); }
    std::int32_t GetChannelId(std::int32_t index, std::int32_t& id) override { return client_.GetChannelId(index, id); }
    QString GetChannelName(std::int32_t channel) override { return client_.GetChannelName(channel); }
    float GetChannelFrequency(std::int32_t channel) override { return client_.GetChannelFrequency(channel); }
    QString GetChannelUnit(std::int32_t channel) override { return client_.GetChannelUnit(channel); }
    float GetChannelAuxValue(std::int32_t channel) override { return client_.GetChannelAuxValue(channel); }
    std::int32_t GetChannelType(std::int32_t channel) override { return client_.GetChannelType(channel); }
    std::int32_t GetChannelDeviceType(std::int32_t channel) override { return client_.GetChannelDeviceType(channel); }
    std::int32_t GetChannelDeviceNumber(std::int32_t channel) override {
        return client_.GetChannelDeviceNumber(channel);
    }
    bool AnswerRequest(DispId event, std::span<Variant> args) override { return client_.AnswerRequest(event, args); }

private:
    Client& client_;
};

}  // namespace tv
