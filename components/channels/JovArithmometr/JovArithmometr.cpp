// Channel arithmetic: combines two server channels into a new one through the channel-arithmetic unit program, which
// it configures with the two channels' positions, the operation and two constants. The unit publishes the result
// under the operation's prefix and the first channel's name; the component sends that name and the channel's id so
// that linked components can read it.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/unit_client.h"
#include "suite/clients/channel_operations.h"

#include <array>

namespace ch = jov::channels;
namespace op = tv::units::arithmetic;

// The unit's parameter block: the client, then the channels, the operation and the constants.
class ArithmeticBlock final : public ch::CUnit {
public:
    // The values are the parameter indexes passed to SetParam, so their order is part of what the
    // unit is told.
    enum Index : std::int32_t { kFirst = 0, kSecond, kOperation, kMultiplier, kAddend };

    // Positions count from 0 in the channel list that Channels() returns. The names are kept
    // beside them because the result's name is built from the first one.
    std::int32_t first = 0;
    QString firstName;
    std::int32_t second = 0;
    QString secondName;
    std::int32_t operation = 0;
    float multiplier = 1.0f;
    float addend = 0.0f;

    // Sends the whole block each time, whichever value changed. When the unit cannot be written
    // to, the values simply stay here, and the Write that follows a successful Connect in
    // SetRunMode delivers them.
    void Write() {
        if (!Writable()) return;
        SetParam(kFirst, first);
        SetParam(kSecond, second);
        SetParam(kOperation, operation);
        SetParam(kMultiplier, multiplier);
        SetParam(kAddend, addend);
    }
};

// Keeps the unit's settings in block_ and looks for the channel that the unit publishes. A change
// that can alter the result's name (the operation, the first channel, the channel list, a new run)
// starts the name timer, and SendResult then looks the name up and sends it on. The second channel
// and the constants do not enter the name, so they only rewrite the block.
class CJovArithmometrCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovArithmometrCtrl>& m) {
        using C = CJovArithmometrCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Operation", "Операция над каналами", &C::GetOperation, &C::SetOperation);
        m.Property(2, "MultConstant", "Множитель результата", &C::GetMultConstant, &C::SetMultConstant);
        m.Property(3, "AddConstant", "Слагаемое к результату", &C::GetAddConstant, &C::SetAddConstant);
    }

    CJovArithmometrCtrl() { EnableConnectToServer(); }

    QString GetOperation() const { return op::OperationText(op::OperationOf(block_.operation)); }
    void SetOperation(QString text) {
        // The block and the stored project hold the operation as a number; the text exists only at
        // the property, converted both ways by the op functions.
        block_.operation = static_cast<std::int32_t>(op::OperationOfText(text));
        SetModifiedFlag();
        block_.Write();
        // The prefix depends on the operation, so the result has to be looked up again under its
        // new name once the delay has passed.
        SetTimer(kNameTimer, kNameDelayMs);
    }
    float GetMultConstant() const { return block_.multiplier; }
    void SetMultConstant(float k) {
        block_.multiplier = k;
        SetModifiedFlag();
        block_.Write();
    }
    float GetAddConstant() const { return block_.addend; }
    void SetAddConstant(float c) {
        block_.addend = c;
        SetModifiedFlag();
        block_.Write();
    }

private:
    enum Pin { kFirstChannel = 1, kSecondChannel, kResult };
    static constexpr std::uint32_t kNameTimer = 1;
    static constexpr int kNameDelayMs = 500;

    // The list that block_.first and block_.second index. A position is valid only against the
    // list as it is now, which is why SetRunMode checks it again.
    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Арифмометр"));
        AddPin(jov::Input(kFirstChannel, jov::PinType::IN_POLYSIGNAL, "Канал 1", "ID сигнального канала 1.")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kSecondChannel, jov::PinType::IN_POLYSIGNAL, "Канал 2", "ID сигнального канала 2.")
                   .At(0, 2.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(
            jov::Output(kResult, jov::PinType::OUT_POLYSIGNAL, "Канал", "ID получившегося в результате работы канала")
                .Kind(jov::kind::kInteger));
        // The unit's name and parent are set here, ahead of the Connect in SetRunMode.
        block_.SetUnitName(QStringLiteral("Arithmometr"));
        block_.SetParent(this, this);
        AddPropertyManagerPin();
        Setqueue(10);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The block is exchanged only when both versions reach 0x10000; below that its members
        // keep the values they have.
        if (LoadedVersion() >= 0x10000 && DefaultVersion() >= 0x10000) {
            px.Exchange(QStringLiteral("Номер первого канала"), block_.first, 0);
            px.Exchange(QStringLiteral("Имя первого канала"), block_.firstName, QString());
            px.Exchange(QStringLiteral("Номер второго канала"), block_.second, 0);
            px.Exchange(QStringLiteral("Имя второго канала"), block_.secondName, QString());
            px.Exchange(QStringLiteral("Операция"), block_.operation, 0);
            px.Exchange(QStringLiteral("Константа для умножения"), block_.multiplier, 1.0f);
            px.Exchange(QStringLiteral("Константа для сложения"), block_.addend, 0.0f);
        }
        ClearExchangeBaseFlag();
    }

    void OnClose() override {
        // Stopped before the base closes, so that no delayed SendResult follows.
        KillTimer(kNameTimer);
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // Anything but 1 from Connect ends the change of mode here: nothing is written and no
        // result is looked for.
        if (block_.Connect(run ? 1 : 0) != 1) return;
        // A channel beyond the list is the first one; with no list it has no name.
        const auto size = static_cast<std::int32_t>(Channels().size());
        // The pairs hold pointers, so the assignments below reach the block itself. With five
        // channels listed, a stored position 7 becomes 0 and takes the name of the first channel,
        // while 4 is left alone.
        for (auto [number, name] :
             {std::pair{&block_.first, &block_.firstName}, std::pair{&block_.second, &block_.secondName}}) {
            if (*number < size) continue;
            *number = 0;
            *name = size > 0 ? Channels().front().name : QString();
        }
        // Written only after the positions have been checked, so the unit is not given one beyond
        // the list.
        block_.Write();
        block_.ShowUnitWindow(0);
        SetTimer(kNameTimer, kNameDelayMs);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kFirstChannel || in.pin == kSecondChannel) {
            const bool first = in.pin == kFirstChannel;
            // Only the first channel of the text is used. If its id is not in the list, the
            // earlier choice stays.
            const auto parsed = ch::ParseChannelText(in.label, Channels());
            if (!parsed.empty() && !Channels().empty()) {
                for (std::size_t i = 0; i < Channels().size(); ++i) {
                    const jov::ChannelRecord& c = Channels()[i];
                    // The search does not stop at a match: if several entries share the id, the
                    // last one stays chosen.
                    if (c.id != parsed.front().id) continue;
                    (first ? block_.first : block_.second) = static_cast<std::int32_t>(i);
                    (first ? block_.firstName : block_.secondName) = c.name;
                    // While stopped the choice is only remembered; SetRunMode writes it when the
                    // next run starts.
                    if (!RunFlag()) continue;
                    block_.Write();
                    if (first) SetTimer(kNameTimer, kNameDelayMs);
                }
            }
        }
        CJovBasicOle::RefreshData(in);
    }

    // Names the result and sends it with the id of the listed channel of that name (the last id found so far).
    void SendResult() {
        // Position 0 is the default choice and may come without a name, for example when no
        // channel was ever picked; the first listed channel supplies it.
        if (block_.firstName.isEmpty() && !Channels().empty()) block_.firstName = Channels().front().name;
        const QString name = op::ResultPrefix(op::OperationOf(block_.operation)) + block_.firstName;
        if (const auto at = ch::LastPositionByName(Channels(), name)) resultId_ = Channels()[*at].id;
        // The closing ";" gives the name the form of a channel list with one entry. If the name is
        // not listed yet, it still goes out, with the earlier id.
        SendValue(kResult, name + u';', resultId_, jov::kind::kInteger);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kNameTimer) {
            // Killed first, which makes the timer a one-shot; each later look-up has to be asked
            // for with SetTimer.
            KillTimer(kNameTimer);
            SendResult();
        }
        CJovBasicOle::OnTimer(id);
    }

    void OnChannelChange(jov::ListChange, const jov::ChannelRecord&) override { OnChannelsChanged(); }
    void OnChannelsChanged() {
        // The result channel may have appeared or changed its id with the list, so a running
        // component looks it up again after the delay.
        if (RunFlag()) SetTimer(kNameTimer, kNameDelayMs);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        // Sent from outside the system rather than found by the list comparison, these lead to the same reaction as
        // the comparison's changes.
        if (message == jov::message::kChannelsAdded || message == jov::message::kChannelsRemoved) {
            OnChannelsChanged();
            return 0;
        }
        if (message == jov::message::kServiceMode) {
            block_.ShowUnitWindow(static_cast<std::int16_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // The unit's result blocks carry nothing that the component uses; each is read so that none waits.
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // IsMine keeps out the events of other child controls. Up to 16 values are taken, and the
        // return value is ignored because nothing depends on them.
        if (block_.IsMine(child) && event == tv::CDUnit::kResultReady) {
            std::array<float, 16> values{};
            std::int32_t count = 0, kind = 0;
            block_.ReadResult(count, values, kind);
        }
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    ArithmeticBlock block_;
    // 0 until a channel with the result's name has been found once.
    std::int32_t resultId_ = 0;
};

JOV_COMPONENT(CJovArithmometrCtrl, {.progId = "JOV.Arithmometr.1",
                                    .name = "Арифмометр",
                                    .group = jov::Group::Channel,
                                    .icon = "±",
                                    .help = "Складывает, вычитает, перемножает и иначе объединяет два канала сервера "
                                            "в новый канал",
                                    .classId = "{8EBF73AF-5B48-486B-9FA7-1257BC11A805}"})
