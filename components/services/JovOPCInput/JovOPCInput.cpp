// OPC input: the link scheme's end of the program's OPC client. Values that peers send to its inputs are handed to
// the host for writing into the named items (event 130); values that the host reads from the items arrive by
// `SetComplex` and go out with a flag that tells whether their quality is good.
#include "base/component.h"
#include "platform/files/numbers.h"

#include <QString>

namespace jov::services {
namespace {

namespace opc_quality {
inline constexpr std::uint8_t kBad = 0;
inline constexpr std::uint8_t kUncertain = 64;
inline constexpr std::uint8_t kGood = 192;
}  // namespace opc_quality

// What a held value goes out as: its 32 bits or its double, and the value kind (kind 4 for a text).
struct Published {
    std::uint32_t bits = 0;
    double number = 0;
    std::int32_t kind = kind::kInteger;
    bool listed = true;  // false for a type that has no row of its own; it goes out as 0 with the bad flag
};

// Converts by the whole type word, so a value held by reference or an array has no row of its own.
Published PublishedOf(const tv::Variant& value) {
    Published p;
    const auto bitsOf = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    switch (value.Type()) {
        case tv::VarType::I2:
            p.bits = bitsOf(*value.Get<std::int16_t>());
            break;
        case tv::VarType::Bool:
            p.bits = bitsOf(value.Get<tv::VBool>()->raw);
            break;
        case tv::VarType::I4:
            p.bits = bitsOf(value.ToInt32().value_or(0));
            break;
        case tv::VarType::UI4:
            p.bits = *value.Get<std::uint32_t>();
            break;
        case tv::VarType::I1:
            p.bits = bitsOf(static_cast<std::int8_t>(value.ToInt32().value_or(0) & 0xFF));
            break;
        case tv::VarType::UI1:
            p.bits = *value.Get<std::uint8_t>();
            break;
        case tv::VarType::UI2:
            p.bits = *value.Get<std::uint16_t>();
            break;
        case tv::VarType::R4:
            p.bits = std::bit_cast<std::uint32_t>(*value.Get<float>());
            p.kind = kind::kFloat;
            break;
        case tv::VarType::R8:
            p.number = *value.Get<double>();
            p.kind = kind::kDouble;
            break;
        case tv::VarType::BStr:
            p.kind = kind::kText;
            break;
        default:
            p.listed = false;
            break;
    }
    return p;
}

}  // namespace

class CJovOPCInputCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovOPCInputCtrl>& m) {
        using C = CJovOPCInputCtrl;
        m.Property(9, "CurrTag", "Имя тега (несколько через \";\")", &C::GetCurrTag, &C::SetCurrTag);
        m.Property(10, "CurrSrv", "Имя OPC-сервера (несколько через \";\")", &C::GetCurrSrv, &C::SetCurrSrv);
        m.Property(12, "CurrHost", "Имя хоста (несколько через \";\")", &C::GetCurrHost, &C::SetCurrHost);
        m.Property(13, "SetTagValue", "Значение тега", &C::GetTagValue, &C::SetTagValue).Unlisted();
        m.Property(14, "SetTagQuality", "Качество значения тега", &C::GetTagQuality, &C::SetTagQuality).Unlisted();
        m.Method(15, "SetComplex", "Значение тега и его качество", &C::SetComplex).Unlisted();
        m.Property(16, "AutoUpdate", "Автообновление", &C::GetAutoUpdate, &C::SetAutoUpdate);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    QString GetCurrTag() const { return tag_; }
    void SetCurrTag(QString v) {
        tag_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetCurrSrv() const { return server_; }
    void SetCurrSrv(QString v) {
        server_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetCurrHost() const { return host_; }
    void SetCurrHost(QString v) {
        host_ = std::move(v);
        SetModifiedFlag();
    }
    tv::Variant GetTagValue() const { return held_; }
    // A value put by reference is no listed type (the type word is compared whole), so it goes out as 0 with flag
    // 0; its target is neither read nor kept, since the caller's variable may be gone by the next read.
    void SetTagValue(tv::PassedVariant v) {
        held_ = v.value.IsByRef() ? tv::Variant() : std::move(v.value);
        PublishTagValue();
        SetModifiedFlag();
    }
    std::uint8_t GetTagQuality() const { return quality_; }
    void SetTagQuality(std::uint8_t q) {
        quality_ = q;
        PublishTagValue();
        SetModifiedFlag();
    }
    // The host passes the value by reference; the component keeps a copy.
    void SetComplex(tv::Variant value, std::uint8_t q) {
        held_ = value.Deref();
        quality_ = q;
        PublishTagValue();
        SetModifiedFlag();
    }
    tv::VBool GetAutoUpdate() const { return tv::VBool(autoUpdate_); }
    void SetAutoUpdate(tv::VBool v) {
        autoUpdate_ = v.raw != 0;
        SetModifiedFlag();
    }

private:
    enum Pin { kTag = 1, kQuality, kOutput, kOutputQuality };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Вход (OPC)"));
        SetBorderFlags(1, 1, 0, 1);
        ApplyStandardSize(180, 50, 0, 0, true);
        AddPin(Input(kTag, PinType::IN_ALL, "Тег", "Данные для записи в тег").At(1.0f / 3).Kind(kind::kFloat));
        AddPin(Input(kQuality, PinType::IN_BOOL, "Качество", "Метка качества входных данных")
                   .At(2.0f / 3)
                   .Kind(kind::kInteger));
        AddPin(Output(kOutput, PinType::OUT_ALL, "Выход", "Чтение тега").At(1.0f / 3).Kind(kind::kFloat));
        AddPin(Output(kOutputQuality, PinType::OUT_BOOL, "Качество", "Метка качества выходных данных")
                   .At(2.0f / 3)
                   .Kind(kind::kInteger));
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30001);
        px.Exchange(QStringLiteral("Название тега"), tag_, QString());
        px.Exchange(QStringLiteral("Название сервера"), server_, QString());
        px.Exchange(QStringLiteral("Имя хоста"), host_, QString());
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kTag) {
            switch (in.kind) {
                case kind::kInteger:
                case 10:
                case 11:
                case 12:
                    held_ = tv::Variant(in.AsInt());
                    break;
                case kind::kFloat:
                case kind::kFloat7:
                case kind::kFloat8:
                    held_ = tv::Variant(in.AsFloat());
                    break;
                default:
                    break;  // the held value stays, and the event still carries it
            }
            FireInputDataChanged(quality_);
        } else if (in.pin == kQuality) {
            quality_ = in.AsInt() != 0 ? opc_quality::kGood : opc_quality::kBad;
            FireInputDataChanged(quality_);
        }
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData5(const tv::DoubleArrival& in) override {
        if (in.pin == kTag) {
            if (in.kind == kind::kDouble || in.kind == 15 || in.kind == 16) held_ = tv::Variant(in.value);
            FireInputDataChanged(quality_);
        } else if (in.pin == kQuality) {
            quality_ = in.value == 0.0 ? opc_quality::kBad : opc_quality::kGood;  // a NaN counts as nonzero
            FireInputDataChanged(quality_);
        }
        const std::int32_t truncated = tv::TruncateToInt32(in.value);
        CJovBasicOle::RefreshData(
            tv::Arrival{in.sender, in.pin, in.label, static_cast<std::uint32_t>(truncated), in.kind});
    }

    // A text becomes the held value without an event: the next number or quality carries it.
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kTag && in.value != nullptr && in.value->kind == kind::kText && in.value->Text() != nullptr)
            held_ = tv::Variant(*in.value->Text());
        CJovBasicOle::RefreshDataU(in);
    }

    void FireInputDataChanged(std::uint8_t q) {
        tv::Fire(*this, event::kInputDataChanged, held_, q, server_, tag_, host_);
    }

    void PublishTagValue() {
        QString label = HelpString();
        Published p = PublishedOf(held_);
        const bool good = (quality_ & 0xC0) == 0xC0, bad = (quality_ & 0xC0) == 0;
        if (!good) {
            if (p.kind == kind::kFloat) p.kind = bad ? kind::kFloat7 : kind::kFloat8;
            if (p.kind == kind::kDouble) p.kind = bad ? 15 : 16;
        }
        if (p.kind == kind::kText) {
            label = held_.Get<QString>() != nullptr ? *held_.Get<QString>() : QString();
            outgoing_ = tv::TypedValue::FromText(label);
            SendTypedValue(kOutput, label, &outgoing_);
        } else if (p.kind == kind::kDouble || p.kind == 15 || p.kind == 16) {
            SendDouble(kOutput, label, p.kind, p.number);
        } else {
            SendValue(kOutput, label, static_cast<std::int32_t>(p.bits), p.kind);
        }
        // A value of a type without a row goes out as 0, and its flag says that it is no good value.
        SendValue(kOutputQuality, HelpString(), good && p.listed ? 1 : 0, kind::kInteger);
    }

    tv::TypedValue outgoing_;
    QString tag_, server_, host_;
    tv::Variant held_;
    std::uint8_t quality_ = opc_quality::kUncertain;
    bool autoUpdate_ = false;
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJovOPCInputCtrl, {.progId = "JOV.OPCInput.1",
                                                .name = "Вход (OPC)",
                                                .group = jov::Group::Service,
                                                .icon = "⇄",
                                                .help = "Связь схемы с тегами OPC-сервера: запись и чтение значений",
                                                .classId = "{88793DE6-55C7-48A9-9053-560385A55E03}"})
