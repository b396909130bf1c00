// The generator unit: plays the signal kinds that a generator component selects, sets and switches on, on one
// generator output of the measurement server, and answers with the number of that output. Parameters are kept by
// kind, since kinds share unit indices: a write lands in the kind last selected at index 0.
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/generator_signal.h"

#include <atomic>
#include <cmath>

namespace tv::units {
namespace {

namespace gen = generator;
using server::Server;

// Unit indices that every kind shares.
enum Index : std::int32_t {
    kSelectKind = 0,
    kAddress = 125,
    kNumber = 126,
    kOutputOff = 127,
    kKindOff = 128,
    kOutputOn = 255,
    kKindOn = 256,
};
// The result that names the output in use.
constexpr std::int32_t kOutputResult = 1;

// The position of a channel among the server's generator outputs, or -1.
std::int32_t GeneratorIndexOf(std::int32_t channelId) {
    Server& server = Server::Instance();
    std::int32_t n = 0;
    for (std::int32_t position = 0, count = server.ChannelCount(); position < count; ++position) {
        auto channel = server.ChannelAt(position);
        if (channel == nullptr || channel->Spec().type != server::ChannelType::GeneratorOutput) continue;
        if (channel->Id() == channelId) return n;
        ++n;
    }
    return -1;
}

// The id of the generator output at a position among them, or 0.
std::int32_t GeneratorIdAt(std::int32_t generator) {
    Server& server = Server::Instance();
    std::int32_t n = 0;
    for (std::int32_t position = 0, count = server.ChannelCount(); position < count; ++position) {
        auto channel = server.ChannelAt(position);
        if (channel == nullptr || channel->Spec().type != server::ChannelType::GeneratorOutput) continue;
        if (n++ == generator) return channel->Id();
    }
    return 0;
}

class GeneratorProgram final : public UnitProgram {
public:
    GeneratorProgram() {
        for (std::int32_t kind = 0; kind < gen::kKindCount; ++kind)
            if (const gen::KindRow* row = gen::FindKind(kind))
                for (std::size_t i = 0; i < row->parameters.size(); ++i)
                    kinds_[kind].parameters[i] = row->parameters[i].initial;
    }
    ~GeneratorProgram() override { Silence(); }

private:
    struct KindSettings {
        bool on = false;
        gen::Parameters parameters{};
    };

    void OnParameter(std::int32_t index) override {
        const double value = Parameters().Value(index);
        switch (index) {
            case kSelectKind:
                kind_ = TruncateToInt32OrZero(std::round(value));
                return;
            case kAddress:
                // The address of an output is its channel id: serial, device type and output number packed.
                if (std::isfinite(value) && value > 0 && value <= 2147483647.0) Bind(static_cast<std::int32_t>(value));
                return;
            case kNumber:
                if (std::isfinite(value) && value >= 0 && value < 65536)
                    Bind(GeneratorIdAt(static_cast<std::int32_t>(value)));
                return;
            case kKindOn:
            case kKindOff:
                if (kind_ > 0 && kind_ < gen::kKindCount) kinds_[kind_].on = index == kKindOn;
                break;
            case kOutputOn:
            case kOutputOff:
                outputOn_ = index == kOutputOn;
                break;
            default:
                if (!Store(index, value)) return;
                break;
        }
        Publish();
    }

    // A parameter of the selected kind; values that are not numbers keep the last good one.
    bool Store(std::int32_t index, double value) {
        const gen::KindRow* row = kind_ > 0 && kind_ < gen::kKindCount ? gen::FindKind(kind_) : nullptr;
        if (row == nullptr || !std::isfinite(value)) return false;
        for (std::size_t i = 0; i < row->parameters.size(); ++i)
            if (row->parameters[i].index == index || row->parameters[i].alias == index) {
                kinds_[kind_].parameters[i] =
                    row->take != nullptr ? row->take(index, value, Parameters().Text(index)) : value;
                return true;
            }
        return false;
    }

    // Plays on another output: the old one falls silent, the new one begins with fresh phases.
    void Bind(std::int32_t channelId) {
        const std::int32_t generator = channelId != 0 ? GeneratorIndexOf(channelId) : -1;
        if (generator < 0) return;  // no such output: the unit keeps what it had
        if (channelId != outputId_) {
            Silence();
            outputId_ = channelId;
            state_ = std::make_shared<gen::OutputState>();
            audible_ = {};
        }
        announced_ = generator;
        Publish();
        RequestCompute();
    }

    void Publish() {
        if (outputId_ == 0) return;
        const std::int32_t generator = GeneratorIndexOf(outputId_);
        auto channel = Server::Instance().ChannelById(outputId_);
        if (generator < 0 || channel == nullptr) return;
        // The channel's lock is taken before the phases' when the channel fills, so never while they are held.
        const double start = channel->StartTime();
        {
            std::lock_guard lock(state_->mutex);
            state_->start = start;
        }
        std::vector<gen::Voice> voices;
        for (std::int32_t kind = 1; kind < gen::kKindCount; ++kind) {
            const bool audible = outputOn_ && kinds_[kind].on;
            // A kind that falls silent and sounds again starts afresh, as a signal played once must.
            if (audible && !audible_[kind]) {
                std::lock_guard lock(state_->mutex);
                state_->voices[kind] = {};
            }
            audible_[kind] = audible;
            if (audible)
                if (const gen::KindRow* row = gen::FindKind(kind))
                    voices.push_back({.row = row, .parameters = kinds_[kind].parameters});
        }
        Server::Instance().SetGeneratorSignal(
            generator, std::make_shared<gen::GeneratorSignal>(std::move(voices), state_, channel->Spec().minLevel,
                                                              channel->Spec().maxLevel));
    }

    void Silence() {
        if (outputId_ == 0) return;
        const std::int32_t generator = GeneratorIndexOf(outputId_);
        if (generator >= 0) Server::Instance().SetGeneratorSignal(generator, nullptr);
    }

    void Compute(const UnitParameters&, UnitOutput& output, std::stop_token) override {
        const std::int32_t generator = announced_.load();
        if (generator >= 0) output.Post(UnitResult::Value(kOutputResult, static_cast<float>(generator)));
    }

    std::array<KindSettings, gen::kKindCount> kinds_{};
    std::array<bool, gen::kKindCount> audible_{};  // as last played
    std::int32_t kind_ = 0;
    bool outputOn_ = false;
    std::int32_t outputId_ = 0;
    std::shared_ptr<gen::OutputState> state_;
    std::atomic<std::int32_t> announced_{-1};
};

const ProgramRegistration<GeneratorProgram> registration(QStringLiteral("Generator"));

}  // namespace
}  // namespace tv::units
