// The JOV 110 device, which is also a meter: the device family's channel, gains and rates, and the meter's mode, kind
// of computed value, filter or frequency weighting and sensor profile, read and written as its settings block, and
// the measured value on request.
#include "components/devices/common/device_family.h"
#include "components/devices/common/driver_access.h"
#include "platform/files/numbers.h"

#include <array>
#include <limits>
#include <optional>

namespace {

namespace adc = tv::adc;

constexpr jov::devices::FamilyMember kMember{.caption = "JOV 110",
                                             .type = 12,
                                             .sheetTitle = "JOV 110 - настройка параметров",
                                             .version = 0x30000,
                                             .emptyRateReadsZero = true,
                                             .serialOnStop = true,
                                             .pageKeepsOwnDeviceOpen = false,
                                             .gainShare = 0.2};

// The meter's commands and the words of its 36-word settings block that the component uses; it passes the others
// back as it read them.
constexpr std::uint16_t kWriteSettings = 304, kReadSettings = 305, kReadValue = 316;
constexpr std::size_t kWordKind = 13, kWordVibrationFilter = 22, kWordWeighting = 23, kWordSensor = 26, kWordMode = 29;
constexpr std::size_t kSettingsWords = 36;
using SettingsBlock = std::array<std::int16_t, kSettingsWords>;

// Texts of the kinds of computed value by code; codes 14 to 16 have none.
constexpr std::array<const char*, 20> kKinds = {"PEAK",  "RMS",   "DC",   "P-P",   "RMS-MAX",  "RMS-MIN", "SLOW",
                                                "S-MAX", "S-MIN", "FAST", "F-MAX", "F-MIN",    "IMP",     "I-MAX",
                                                "",      "",      "",     "LEQ",   "PEAK-MAX", "AMP"};
constexpr std::array<const char*, 24> kFilters = {"HP1",  "HP3",   "HP10", "Vel1", "Vel3", "Vel10", "MFV", "Dil1",
                                                  "Dil3", "Dil10", "Wb",   "Wc",   "Wd",   "We",    "Wj",  "Wk",
                                                  "Wm",   "Fk",    "Fm",   "Wh",   "Fh",   "A",     "C",   "LIN"};
constexpr std::array<const char*, 3> kModes = {"Шумомер", "Виброметр", "Регистратор"};
constexpr std::int32_t kLastVibrationFilter = 20, kFirstWeighting = 21;
constexpr std::int32_t kNoKind = 19, kNoFilter = 23, kNoMode = 2;

template <std::size_t N>
QString TextOf(const std::array<const char*, N>& texts, std::int32_t code) {
    return code >= 0 && code < static_cast<std::int32_t>(N) ? QString::fromUtf8(texts[static_cast<std::size_t>(code)])
                                                            : QString();
}
// Exact comparison, case included; `fallback` for a text that is in no entry.
template <std::size_t N>
std::int32_t CodeOf(const std::array<const char*, N>& texts, const QString& text, std::int32_t fallback) {
    for (std::size_t i = 0; i < N; ++i)
        if (*texts[i] != '\0' && text == QString::fromUtf8(texts[i])) return static_cast<std::int32_t>(i);
    return fallback;
}

}  // namespace

class CJOV_110Ctrl final : public jov::devices::CDeviceFamilyCtrl {
public:
    CJOV_110Ctrl() : CDeviceFamilyCtrl(kMember) {}

    static void Describe(tv::Members<CJOV_110Ctrl>& m) {
        using C = CJOV_110Ctrl;
        DescribeFamily(m);
        // The meter's settings are the meter's: the exchange keeps the kind, the filter and the mode (not the
        // sensor), and the meter's own values replace them when the project opens, so no put of a stored value
        // writes into a present meter.
        m.Property(4, "TypeCalc", "Тип вычисляемых величин", &C::GetTypeCalc, &C::SetTypeCalc).Unlisted();
        m.Property(5, "FltrNM", "Фильтр шумомера или виброметра", &C::GetFltrNM, &C::SetFltrNM).Unlisted();
        m.Property(6, "Device", "Режим прибора", &C::GetDevice, &C::SetDevice).Unlisted();
        m.Property(7, "Sensor", "Профиль датчика", &C::GetSensor, &C::SetSensor).Unlisted();
    }

    QString GetTypeCalc() const { return TextOf(kKinds, kind_); }
    void SetTypeCalc(QString text) {
        SetModifiedFlag();
        const std::int32_t code = CodeOf(kKinds, text, kNoKind);
        if (code == kind_) return;
        kind_ = code;
        Apply([&](SettingsBlock& b) { b[kWordKind] = static_cast<std::int16_t>(kind_); });
    }
    QString GetFltrNM() const { return TextOf(kFilters, filter_); }
    // A sound level meter weights (A, C, LIN), a vibration meter filters (HP1 to Fh); a code of the other kind is
    // moved to the nearest of the mode's own as the block is changed, and the property keeps it. A meter that is not
    // reached leaves the property with the code as given.
    void SetFltrNM(QString text) {
        SetModifiedFlag();
        const std::int32_t code = CodeOf(kFilters, text, kNoFilter);
        if (code == filter_) return;
        filter_ = code;
        Apply([&](SettingsBlock& b) {
            if (mode_ == 0) filter_ = std::max(filter_, kFirstWeighting);
            if (mode_ == 1) filter_ = std::min(filter_, kLastVibrationFilter);
            b[kWordVibrationFilter] = static_cast<std::int16_t>(mode_ == 1 ? filter_ : 0);
            b[kWordWeighting] = static_cast<std::int16_t>(mode_ == 0 ? filter_ : 0);
        });
    }
    QString GetDevice() const { return TextOf(kModes, mode_); }
    void SetDevice(QString text) {
        SetModifiedFlag();
        const std::int32_t code = text == QString::fromUtf8(kModes[0])   ? 0
                                  : text == QString::fromUtf8(kModes[1]) ? 1
                                                                         : kNoMode;
        if (code == mode_) return;
        mode_ = code;
        Apply([&](SettingsBlock& b) { b[kWordMode] = static_cast<std::int16_t>(mode_); });
    }
    QString GetSensor() const { return QStringLiteral("Профиль %1").arg(std::int64_t{sensor_} + 1); }
    // Read as "Профиль %d": the word, blanks, a number as "%d" reads it; a text without the number changes nothing.
    // The profile below the lowest number stays the lowest.
    void SetSensor(QString text) {
        SetModifiedFlag();
        static const QString word = QStringLiteral("Профиль");
        if (!text.startsWith(word)) return;
        const std::optional<tv::ScannedInteger> number = tv::ScanInteger(QStringView(text).sliced(word.size()));
        if (!number) return;
        const std::int32_t profile =
            number->value == std::numeric_limits<std::int32_t>::min() ? number->value : number->value - 1;
        if (profile == sensor_) return;
        sensor_ = profile;
        Apply([&](SettingsBlock& b) {
            const std::int32_t mode = b[kWordMode];
            if (mode >= 0 && mode <= 2)
                b[kWordSensor + static_cast<std::size_t>(mode)] = static_cast<std::int16_t>(sensor_);
        });
    }

private:
    enum MeterPin { kRequest = 11, kValue };

    int Rows() const override { return 7; }
    void AddMemberPins() override {
        AddPin(jov::Input(kRequest, jov::PinType::IN_BOOL, "Запрос", "Запрос измеренного значения")
                   .At(6.0f / 7.0f)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPin(jov::Output(kValue, jov::PinType::OUT_SIGNAL, "Значение", "Измеренное значение")
                   .At(6.0f / 7.0f)
                   .Kind(jov::kind::kFloat));
    }
    void ExchangeMember(tv::PropExchange& px) override {
        if (LoadedVersion() < 0x30000 || DefaultVersion() < 0x30000) return;
        px.Exchange(QStringLiteral("Тип вычисляемых величин"), kind_, 0);
        px.Exchange(QStringLiteral("Фильтр шумомера"), filter_, 0);
        px.Exchange(QStringLiteral("Тип устройства"), mode_, 0);
    }
    void OnDeviceRead() override {
        if (const auto block = ReadSettings()) TakeOver(*block);
    }
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kRequest && in.bits == 1) RequestMeasuredValue();
        CDeviceFamilyCtrl::RefreshData(in);
    }

    // One command and its reply, in the same block; the reply counts only when both calls succeed and it is accepted.
    bool Exchange(adc::DeviceCommandBlock& block) {
        return jov::devices::ExchangeCommand(Type(), Number(), block, &LastResult()) && block.Status() == 0;
    }
    std::optional<SettingsBlock> ReadSettings() {
        adc::DeviceCommandBlock block(kReadSettings);
        if (!Exchange(block)) return std::nullopt;
        SettingsBlock words;
        for (std::size_t w = 0; w < kSettingsWords; ++w)
            words[w] = static_cast<std::int16_t>(block.U16(adc::DeviceCommandBlock::kDataOffset + 2 * w));
        return words;
    }
    void WriteSettings(const SettingsBlock& words) {
        adc::DeviceCommandBlock block(kWriteSettings);
        for (std::size_t w = 0; w < kSettingsWords; ++w)
            block.SetU16(adc::DeviceCommandBlock::kDataOffset + 2 * w, static_cast<std::uint16_t>(words[w]));
        Exchange(block);
    }
    void TakeOver(const SettingsBlock& b) {
        kind_ = b[kWordKind];
        mode_ = b[kWordMode];
        if (mode_ >= 0 && mode_ <= 2) sensor_ = b[kWordSensor + static_cast<std::size_t>(mode_)];
        if (mode_ == 0) filter_ = b[kWordWeighting];
        if (mode_ == 1) filter_ = b[kWordVibrationFilter];
    }
    // Read, change, write, and read back what the meter really holds; nothing is written unless the read succeeded.
    template <class Change>
    void Apply(Change change) {
        jov::devices::OpenDevice device(Type(), Number(), &LastResult());
        if (!device) return;
        std::optional<SettingsBlock> block = ReadSettings();
        if (!block) return;
        change(*block);
        WriteSettings(*block);
        if (const auto held = ReadSettings()) TakeOver(*held);
    }

    // The value goes out as the meter gave it, but only after an exchange that succeeded.
    void RequestMeasuredValue() {
        jov::devices::OpenDevice device(Type(), Number(), &LastResult());
        if (!device) return;
        adc::DeviceCommandBlock block(kReadValue);
        if (!Exchange(block)) return;
        SendValue(kValue, HelpString(), block.F32(adc::DeviceCommandBlock::kDataOffset));
    }

    std::int32_t kind_ = 0, filter_ = 0, sensor_ = 0, mode_ = 0;
};

JOV_COMPONENT(CJOV_110Ctrl, {.progId = "JOV.JOV_110.1",
                             .name = "JOV 110",
                             .group = jov::Group::Device,
                             .icon = "110",
                             .help = "Выбирает устройство JOV 110, устанавливает усиление и частоты, режим, фильтр и "
                                     "профиль датчика прибора и по запросу посылает измеренное значение",
                             .classId = "{5CCEF8C7-E2E3-41F1-A980-75AF2CFB1425}"})
