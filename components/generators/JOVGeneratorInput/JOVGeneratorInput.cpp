// Input generator: makes one generator output of a converter device replay a measured channel of the server, times a
// gain, through the generator unit. It tells the unit the channel's position in the server's list, follows the
// channel by name when the list changes, and writes its few parameters itself, without a parameter block.
#include "components/channels/common/server_client.h"
#include "components/generators/common/generator_unit.h"
#include "platform/files/numbers.h"

#include <cmath>

namespace gen = jov::generators;
namespace ch = jov::channels;

// Pins and properties share three Change methods. Each stores its value and then sends it to the
// peer when Remote() holds, or writes it to the block when Driving() holds. If neither holds, the
// value stays in its field until SetRunMode writes it at the next run start.
class CJOVGeneratorInputCtrl final : public gen::CGeneratorUnitCtrl {
public:
    static void Describe(tv::Members<CJOVGeneratorInputCtrl>& m) {
        using C = CJOVGeneratorInputCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Coefficient", "Коэффициент усиления (ослабления) входного сигнала", &C::GetCoefficient,
                   &C::SetCoefficient);
        m.Property(2, "Activate", "Включение генератора", &C::GetActivate, &C::SetActivate);
        DescribeDevice(m, 3, &C::SetNumber);
        m.Method(jov::dispid::kApplyChannels, "applyChannels", "Применить каналы", &C::ApplyChannels);
    }

    float GetCoefficient() const { return gain_; }
    void SetCoefficient(float gain) {
        ChangeGain(gain);
        // The flag is raised even when ChangeGain found the new value within tolerance and kept
        // the old one.
        SetModifiedFlag();
    }
    tv::VBool GetActivate() const { return gen::StoredFlag(on_); }
    void SetActivate(tv::VBool on) {
        ChangeOn(static_cast<bool>(on));
        SetModifiedFlag();
    }
    // The number reaches the unit with the next run start.
    void SetNumber(std::int32_t number) {
        // The flag comes before the Remote() test, so a remote instance is marked as modified too,
        // although its block is left alone.
        SetModifiedFlag();
        if (Remote()) return;
        Block().number = number;
        Block().UpdateAddress();
    }

    // A channel that moved in the new list is followed by its name.
    void ApplyChannels() {
        // The inherited method runs first, so the list is read only after any change that it
        // makes.
        applyChannels();
        const auto& channels = ChannelLists().newChannels;
        // The first record with the stored name wins. If no record has it, the loop ends without a
        // change and the old position stays.
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i].name == channelName_) {
                // ChangeChannel does not compare, so the test is made here. A channel that moved
                // from position 3 to 5 is sent as 5, and one still at 3 is not sent again.
                if (static_cast<std::int32_t>(i) != channelIndex_) ChangeChannel(static_cast<std::int32_t>(i));
                return;
            }
    }

private:
    enum Pin { kInputPin = 2, kGainPin, kOnPin };
    // Positions in the unit's block. The codes below carry the same settings to a remote peer, so
    // the channel is 43 here and 56 there. On/off has no position because WriteOnOff handles it.
    static constexpr std::int32_t kChannelIndex = 43, kGainIndex = 44;
    static constexpr std::int32_t kChannelCode = 56, kGainCode = 57, kOnCode = 58;

    bool Driving() const { return !Remote() && RunFlag() && Block().Writable(); }

    std::vector<const gen::GeneratorKind*> RemoteKinds() const override { return {gen::FindKind(gen::kind::kInput)}; }
    void SendParametersTo(tv::WindowHandle peer, const gen::GeneratorKind&) override {
        // The peer message carries floats. A channel position survives the conversion exactly,
        // since a float holds whole numbers up to 16,777,216.
        FireChangeGenParam(peer, kChannelCode, static_cast<float>(channelIndex_));
        FireChangeGenParam(peer, kGainCode, gain_);
        FireChangeGenParam(peer, kOnCode, static_cast<float>(on_));
    }

    // Unlike the other two Change methods this one has no equality test, so each resolved label on
    // the input pin passes the position on again.
    void ChangeChannel(std::int32_t index) {
        channelIndex_ = index;
        if (Remote())
            SendRemote(kChannelCode, static_cast<float>(index));
        else if (Driving())
            Block().Write(kChannelIndex, index);
    }
    void ChangeGain(float gain) {
        // The comparison is with the stored gain, not with the last arrival, so a slow drift still
        // gets through once it has moved far enough from the value in use.
        if (!tv::BeyondTolerance(gain_, gain)) return;
        gain_ = gain;
        if (Remote())
            SendRemote(kGainCode, gain);
        else if (Driving())
            Block().Write(kGainIndex, gain);
    }
    void ChangeOn(bool on) {
        if (static_cast<std::int32_t>(on) == on_) return;
        on_ = on ? 1 : 0;
        if (Remote())
            SendRemote(kOnCode, static_cast<float>(on_));
        else if (Driving())
            Block().WriteOnOff(on_ != 0);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // A remote instance has no block to start. Its parameters travel through SendParametersTo
        // and SendRemote.
        if (Remote()) return;
        gen::GeneratorBlock& b = Block();
        if (!run) {
            b.Connect(0);
            return;
        }
        b.Connect(1);  // written whatever the start answered
        b.ShowUnitWindow(0);
        b.Write(gen::index::kKind, gen::kind::kInput);
        b.WriteNumberOrAddress();
        // Values changed while idle go out here. On/off is written last, so the channel and gain
        // are already set when the output is switched on.
        b.Write(kChannelIndex, channelIndex_);
        b.Write(kGainIndex, gain_);
        b.WriteOnOff(on_ != 0);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInputPin) {
            const auto& channels = ChannelLists().newChannels;
            const auto parsed = ch::ParseChannelText(in.label, channels);
            // Both tests come before front() is used. A label that gives no channel, or an id that
            // has no position, leaves the name and the position as they were.
            if (!parsed.empty() && !channels.empty())
                if (const auto at = ch::LastPositionById(channels, parsed.front().id)) {
                    // The name is kept only together with a position that was found. ApplyChannels
                    // later searches for it.
                    channelName_ = parsed.front().name;
                    ChangeChannel(*at);
                }
        } else if (in.pin == kGainPin) {
            // A gain or switch from a pin takes the same path as the property but does not raise
            // the modified flag.
            ChangeGain(in.AsFloat());
        } else if (in.pin == kOnPin) {
            ChangeOn(in.AsInt() != 0);
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Входной канал"));
        AddPin(kChannelPin, QStringLiteral("Канал"), QStringLiteral("Выход - канал генератора"), 1.0f, 0.5f,
               jov::PinSide::Right, jov::PinType::OUT_POLYSIGNAL, jov::kind::kLabelledText, true, true);
        AddPin(kInputPin, QStringLiteral("Канал"), QStringLiteral("Входной канал"), 0.0f, 0.25f, jov::PinSide::Left,
               jov::PinType::IN_POLYSIGNAL, jov::kind::kLabelledText, false, false);
        AddPin(kGainPin, QStringLiteral("Коэфф."), QStringLiteral("Коэффициент усиления/ослабления сигнала"), 0.0f,
               0.5f, jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kOnPin, QStringLiteral("Вкл\\Выкл"), QStringLiteral("Включение генератора"), 0.0f, 0.75f,
               jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPropertyManagerPin();
        SetUpUnit();
    }

    // Nothing of its own is stored: a project opens with gain 1, the first channel and the generator off.

    std::int32_t channelIndex_ = 0;
    // Empty until a label on the input pin has been resolved.
    QString channelName_;
    float gain_ = 1.0f;
    // Holds only 0 or 1, which lets ChangeOn compare it directly with the converted flag.
    std::int32_t on_ = 0;
};

JOV_COMPONENT(CJOVGeneratorInputCtrl, {.progId = "JOV.GeneratorInput.1",
                                       .name = "Входной канал",
                                       .group = jov::Group::Unit,
                                       .icon = "⇥",
                                       .help = "Повторение измеряемого канала с заданным усилением на выходе "
                                               "генератора устройства"})
