// Filtering: a server channel filtered into a virtual channel. The host's filter service computes it; this component
// keeps the settings, tells each one to the service by the filter registration event with its setting code, and
// announces the virtual channel (the filter's name followed by ";") on its output pin.
#include "base/component.h"
#include "components/analysis/common/analysis_control.h"
#include "components/channels/common/server_client.h"

#include <array>

namespace ch = jov::channels;

// Settings reach the service by one route: a property setter or an input pin stores the new value
// in its field, then Tell looks the field up again by its code and fires the event. A field must
// therefore be assigned before Tell runs. SetRunMode repeats the whole set from the same fields,
// so they hold the only copy of the settings kept here.
class CJovFilterCtrl final : public CJovBasicOle {
public:
    CJovFilterCtrl() { EnableConnectToServer(); }

    static void Describe(tv::Members<CJovFilterCtrl>& m) {
        using C = CJovFilterCtrl;
        // The field and the setting code are paired by hand in these template arguments. Tell
        // sends whatever field belongs to the code, not the one just stored, so a mismatched pair
        // would compile, store one setting and announce another.
        m.Property(1, "AddFNCH", "Включение фильтра нижних частот", &C::GetFlag<&C::lowPassOn_>,
                   &C::SetFlag<&C::lowPassOn_, kLowPassOn>);
        m.Property(2, "FNCHFrequency", "Частота среза ФНЧ, Гц", &C::GetNumber<&C::lowPassCutoff_>,
                   &C::SetNumber<&C::lowPassCutoff_, kLowPassCutoff>);
        m.Property(3, "AddFVCH", "Включение фильтра верхних частот", &C::GetFlag<&C::highPassOn_>,
                   &C::SetFlag<&C::highPassOn_, kHighPassOn>);
        m.Property(4, "FVCHFrequency", "Частота среза ФВЧ, Гц", &C::GetNumber<&C::highPassCutoff_>,
                   &C::SetNumber<&C::highPassCutoff_, kHighPassCutoff>);
        m.Property(5, "Type", "Тип фильтра: линейный, дифференцирующий или интегрирующий", &C::GetType, &C::SetType);
        m.Property(6, "AddEnvelope", "Вычисление огибающей", &C::GetFlag<&C::envelopeOn_>,
                   &C::SetFlag<&C::envelopeOn_, kEnvelopeOn>);
        m.Property(7, "IntegrationTime", "Время интегрирования огибающей, с", &C::GetNumber<&C::integrationTime_>,
                   &C::SetNumber<&C::integrationTime_, kIntegrationTime>);
        m.Property(8, "FiltrName", "Имя виртуального канала фильтра", &C::GetName, &C::SetName);
        // -552 is the standard OLE dispatch id of the About box.
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

private:
    // Setting codes of the registration event, in the order the service numbers them.
    enum Code {
        kName = 0,
        kChannel,
        kType,
        kHighPassOn,
        kHighPassCutoff,
        kLowPassOn,
        kLowPassCutoff,
        kEnvelopeOn,
        kIntegrationTime,
        // Not a setting but the bound of the loop in SetRunMode, now 9 for codes 0 to 8. It holds
        // only while the codes run from 0 without gaps and this entry stays last; a new code also
        // needs a case in Tell, or it goes out as 0.
        kCodeCount
    };
    // OnCreate registers the pins under these numbers and RefreshData switches on them, so both
    // must use the same enumerators.
    enum Pin { kChannelPin = 1, kLowPassPin, kHighPassPin, kOutputPin };

    // The position in this table is the value kept in type_, sent to the service and written to
    // storage. Reordering the entries would change the meaning of settings already saved.
    static constexpr std::array<const char16_t*, 5> kTypes = {u"Линейный", u"Дифференцирующий 1", u"Дифференцирующий 2",
                                                              u"Интегрирующий 1", u"Интегрирующий 2"};

    template <std::int32_t CJovFilterCtrl::*F>
    bool GetFlag() const {
        return this->*F != 0;
    }
    // Stores exactly 0 or 1, which Tell then sends as 0.0 or 1.0.
    template <std::int32_t CJovFilterCtrl::*F, int Code>
    void SetFlag(bool on) {
        this->*F = on ? 1 : 0;
        Changed(Code);
    }
    template <double CJovFilterCtrl::*F>
    float GetNumber() const {
        return static_cast<float>(this->*F);
    }
    // The float widens to double without loss, so GetNumber gives back exactly the value that was
    // set.
    template <double CJovFilterCtrl::*F, int Code>
    void SetNumber(float value) {
        this->*F = value;
        Changed(Code);
    }

    QString GetType() const {
        // An index outside 0 to 3, negative ones included, selects the last entry, so a loaded
        // type_ of -1 or 7 cannot read past the table.
        return QString::fromUtf16(kTypes[static_cast<std::size_t>(type_ < 0 || type_ > 3 ? 4 : type_)]);
    }
    void SetType(QString text) {
        // The fifth type is the starting value and the loop compares only the first four names.
        // "Дифференцирующий 2" ends as 2, while the fifth name and any unknown text both stay at
        // 4.
        type_ = 4;
        for (int i = 0; i < 4; ++i)
            if (text == QString::fromUtf16(kTypes[static_cast<std::size_t>(i)])) type_ = i;
        Changed(kType);
    }

    QString GetName() const { return name_; }
    void SetName(QString name) {
        name_ = std::move(name);
        Changed(kName);
        // The output pin carries the name itself, so a rename has to go out there as well as to
        // the service.
        SendChannelText();
    }

    // The path for property setters, which also marks the component as modified. Values arriving
    // on pins call Tell directly and skip that mark.
    void Changed(int code) {
        SetModifiedFlag();
        Tell(code);
    }

    // One setting to the host's filter service: a number as a float with an empty text, the name with the value 0.
    void Tell(int code) {
        float value = 0;
        switch (code) {
            case kChannel:
                value = static_cast<float>(channel_);
                break;
            case kType:
                value = static_cast<float>(type_);
                break;
            case kHighPassOn:
                value = static_cast<float>(highPassOn_);
                break;
            case kHighPassCutoff:
                value = static_cast<float>(highPassCutoff_);
                break;
            case kLowPassOn:
                value = static_cast<float>(lowPassOn_);
                break;
            case kLowPassCutoff:
                value = static_cast<float>(lowPassCutoff_);
                break;
            case kEnvelopeOn:
                value = static_cast<float>(envelopeOn_);
                break;
            case kIntegrationTime:
                value = static_cast<float>(integrationTime_);
                break;
            // kName lands here and keeps the value 0, since its content travels in the text
            // argument.
            default:
                break;
        }
        tv::Fire(*this, jov::event::kFilterRegistration, static_cast<std::int32_t>(Handle()),
                 static_cast<std::int32_t>(code), value, code == kName ? name_ : QString());
    }

    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    // A name "LP" goes out as "LP;", and an empty name as a lone ";".
    void SendChannelText() { SendValue(kOutputPin, name_ + u';', 0, jov::kind::kLabelledText); }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Фильтрация"));
        AddPin(
            jov::analysis::IntegerInput(kChannelPin, jov::PinType::IN_POLYSIGNAL, "Канал", "Фильтруемый канал", 0.25f));
        AddPin(jov::Input(kLowPassPin, jov::PinType::IN_SIGNAL, "Част. ФНЧ", "Частота среза ФНЧ")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kHighPassPin, jov::PinType::IN_SIGNAL, "Част. ФВЧ", "Частота среза ФВЧ")
                   .At(0, 0.75f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Output(kOutputPin, jov::PinType::OUT_POLYSIGNAL, "Ф. канал", "Выходной канал фильтра")
                   .At(1, 0.5f)
                   .Kind(jov::kind::kLabelledText)
                   .Flags(true, true));
        AddPropertyManagerPin();
        Setqueue(10);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        // The base exchange comes first because the version is tested after it. With a lower
        // version the fields keep their initial values, which equal the defaults given here.
        if (LoadedVersion() >= 0x10000) {
            // The strings are the keys under which the values are stored; changing one would cut
            // the setting off from data saved earlier.
            px.Exchange(QStringLiteral("Разрешение ФНЧ"), lowPassOn_, 0);
            px.Exchange(QStringLiteral("Частота среза ФНЧ"), lowPassCutoff_, 1000.0);
            px.Exchange(QStringLiteral("Разрешение ФВЧ"), highPassOn_, 0);
            px.Exchange(QStringLiteral("Частота среза ФВЧ"), highPassCutoff_, 100.0);
            px.Exchange(QStringLiteral("Тип фильтра"), type_, 0);
            px.Exchange(QStringLiteral("Разрешение огибающей"), envelopeOn_, 0);
            px.Exchange(QStringLiteral("Время интегрирования"), integrationTime_, 0.0);
        }
        ClearExchangeBaseFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannelPin: {
                const auto parsed = ch::ParseChannelText(in.label, Channels());
                // Text that yields no channel sends a bare ";" downstream and leaves channel_ as
                // it was.
                if (parsed.empty()) {
                    SendValue(kOutputPin, QStringLiteral(";"), 0, jov::kind::kLabelledText);
                } else if (Channels().empty()) {
                    // With no server list there is no position to look up, so only the name is
                    // announced and the service is told nothing.
                    SendChannelText();
                } else {
                    for (std::size_t i = 0; i < Channels().size(); ++i) {
                        if (Channels()[i].id != parsed.front().id) continue;
                        // The service gets the position in the list, not the channel id: with ids
                        // 7, 9 and 42, an arriving 42 stores 2. Only the first parsed channel
                        // counts. If no id matches, channel_ stays and nothing is sent.
                        channel_ = static_cast<std::int32_t>(i);
                        channelName_ = channelNameCopy_ = parsed.front().name;
                        Tell(kChannel);
                        SendChannelText();
                    }
                }
                break;
            }
            case kLowPassPin:
                lowPassCutoff_ = in.AsFloat();
                Tell(kLowPassCutoff);
                break;
            case kHighPassPin:
                highPassCutoff_ = in.AsFloat();
                Tell(kHighPassCutoff);
                break;
            default:
                break;
        }
        // Runs after the switch for every pin, including those the switch does not handle.
        CJovBasicOle::RefreshData(in);
    }

    // At run start and at stop alike the service's record is made complete before it computes.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        for (int code = 0; code < kCodeCount; ++code)
            Tell(code);
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        const std::int32_t result = CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        // The name goes out again on each call, whichever pin is concerned, and the base result is
        // returned unchanged.
        SendChannelText();
        return result;
    }

    // Position in the list returned by Channels(), starting at 0.
    std::int32_t channel_ = 0;
    QString channelName_, channelNameCopy_;
    std::int32_t type_ = 0;
    std::int32_t lowPassOn_ = 0;
    double lowPassCutoff_ = 1000;
    std::int32_t highPassOn_ = 0;
    double highPassCutoff_ = 100;
    std::int32_t envelopeOn_ = 0;
    double integrationTime_ = 0;
    QString name_;
};

JOV_COMPONENT(CJovFilterCtrl, {.progId = "JOV.Filter.1",
                               .name = "Фильтрация",
                               .group = jov::Group::Analysis,
                               .icon = "≈",
                               .help = "Фильтрует канал сервера в новый виртуальный канал: ФНЧ и ФВЧ, "
                                       "дифференцирование или интегрирование, огибающая"})
