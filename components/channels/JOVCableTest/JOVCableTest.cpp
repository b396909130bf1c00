// Electric circuit check: configures the circuit-check unit (device, kind of check, net file, profile, rounding,
// test voltage), switches checking on and off, and passes the unit's results on: the measured values, the names of
// the circuits' ends, the thresholds, a state value and a message text.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/channels/common/unit_front.h"

#include <algorithm>
#include <array>

namespace ch = jov::channels;

class CJOVCableTestCtrl final : public ch::CUnitFrontCtrl {
public:
    static void Describe(tv::Members<CJOVCableTestCtrl>& m) {
        using C = CJOVCableTestCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(240, "Run", "Включение (истина) и выключение (ложь) проверки", &C::Run);
        m.Property(1, "DeviceNumber", "Номер устройства контроля цепей", &C::GetDeviceNumber, &C::SetDeviceNumber);
        m.Property(2, "CheckType", "Вид проверки: Сопротивление, Изоляция или Контроль цепей", &C::GetCheckType,
                   &C::SetCheckType);
        m.Property(3, "NetFileName", "Имя файла описания цепей", &C::GetNetFileName, &C::SetNetFileName);
        m.Property(4, "Profile", "Профиль проверки: набор порогов из файла цепей", &C::GetProfile, &C::SetProfile);
        m.Property(5, "RoundResults", "Округлять результаты измерений", &C::GetRoundResults, &C::SetRoundResults);
        m.Property(6, "UsedVoltage", "Испытательное напряжение: 2.5В или 5В", &C::GetUsedVoltage, &C::SetUsedVoltage);
    }

    void Run(tv::VBool on) { Switch(static_cast<bool>(on)); }

    std::int32_t GetDeviceNumber() const { return device_; }
    void SetDeviceNumber(std::int32_t n) {
        device_ = n;
        if (RunFlag()) unit_.SetParam(kDeviceParam, device_);
        SetModifiedFlag();
    }
    QString GetCheckType() const {
        return checkType_ >= 0 && checkType_ < 3 ? CheckTypeTexts()[static_cast<std::size_t>(checkType_)] : QString();
    }
    void SetCheckType(QString text) {
        const auto& texts = CheckTypeTexts();
        checkType_ = text == texts[0] ? 0 : text == texts[1] ? 1 : 2;
        if (RunFlag()) unit_.SetParam(kCheckTypeParam, checkType_);
        SetModifiedFlag();
    }
    QString GetNetFileName() const { return netFile_; }
    void SetNetFileName(QString name) {
        netFile_ = std::move(name);
        if (RunFlag()) unit_.SetTextParam(kNetFileParam, netFile_, 0.0);
        SetModifiedFlag();
    }
    QString GetProfile() const { return profile_; }
    void SetProfile(QString name) {
        profile_ = std::move(name);
        if (RunFlag()) unit_.SetTextParam(kProfileParam, profile_, 0.0);
        SetModifiedFlag();
    }
    tv::VBool GetRoundResults() const { return tv::VBool(round_ != 0); }
    void SetRoundResults(tv::VBool on) {
        round_ = static_cast<bool>(on) ? 1 : 0;
        if (RunFlag()) unit_.SetParam(kRoundParam, round_);
        SetModifiedFlag();
    }
    QString GetUsedVoltage() const {
        return voltage_ == 0 || voltage_ == 1 ? VoltageTexts()[static_cast<std::size_t>(voltage_)] : QString();
    }
    // A text that names no test voltage leaves the voltage as it was.
    void SetUsedVoltage(QString text) {
        const auto& texts = VoltageTexts();
        if (text == texts[0]) voltage_ = 0;
        if (text == texts[1]) voltage_ = 1;
        if (RunFlag()) unit_.SetParam(kVoltageParam, voltage_);
        SetModifiedFlag();
    }

private:
    enum Pin { kOnOff = 1, kValues, kNamesA, kNamesB, kValues2, kLow, kHigh, kState, kMessage };
    enum Param : std::int32_t {
        kDeviceParam = 0,
        kCheckTypeParam,
        kNetFileParam,
        kProfileParam,
        kRoundParam,
        kVoltageParam,
        kSwitchOff = 127,
        kSwitchOn = 255
    };
    // The unit's result kinds.
    enum Kind : std::int32_t {
        kValuesKind = 0,
        kNamesAKind,
        kNamesBKind,
        kValues2Kind,
        kLowKind,
        kHighKind,
        kStateKind,
        kMessageKind
    };
    static constexpr std::int32_t kBufferCapacity = 1000;
    // 32000 bytes of result block, as 4-byte elements.
    static constexpr std::size_t kReadFloats = 8000;
    // A circuit's name takes a fixed field of this many UTF-16 code units in a name block.
    static constexpr std::size_t kNameField = 16;

    static const std::array<QString, 3>& CheckTypeTexts() {
        static const std::array<QString, 3> texts = {QStringLiteral("Сопротивление"), QStringLiteral("Изоляция"),
                                                     QStringLiteral("Контроль цепей")};
        return texts;
    }
    static const std::array<QString, 2>& VoltageTexts() {
        static const std::array<QString, 2> texts = {QStringLiteral("2.5В"), QStringLiteral("5В")};
        return texts;
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Контроль параметров электрических цепей"));
        AddPin(
            jov::Input(kOnOff, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение проверки параметров электрических цепей")
                .At(0, 0.5f)
                .Kind(jov::kind::kInteger)
                .Flags(true, false));
        AddPin(FloatOutput(kValues, "{ Рез-т }", "Массив измеренных параметров", 3));
        AddPin(TextsOutput(kNamesA, "{ Цепь A }", "Массив цепей A", 1));
        AddPin(TextsOutput(kNamesB, "{ Цепь B }", "Массив цепей B", 2));
        AddPin(FloatOutput(kValues2, "{ Рез-т }", "Массив измеренных параметров", 4));
        AddPin(FloatOutput(kLow, "{ Порог 1 }", "Массив пороговых значений 1", 5));
        AddPin(FloatOutput(kHigh, "{ Порог 2 }", "Массив пороговых значений 2", 6));
        AddPin(jov::Output(kState, jov::PinType::OUT_SIGNAL, "{ Сост. }", "Индикатор состояния проверок")
                   .At(1, 7.0f / 9)
                   .Kind(jov::kind::kFloat));
        AddPin(jov::Output(kMessage, jov::PinType::OUT_STRING, "{ Сообщ. }", "Сообщения о результатах проверки")
                   .At(1, 8.0f / 9)
                   .Kind(jov::kind::kText));
        AddPropertyManagerPin();
        unit_.SetParent(this, this);
        unit_.SetUnitName(QStringLiteral("CircuitCheck"));
        RequestBuffer(jov::event::kGetFloatBuffer, values_);
        RequestBuffer(jov::event::kGetStringBuffer, namesA_);
        RequestBuffer(jov::event::kGetStringBuffer, namesB_);
        RequestBuffer(jov::event::kGetFloatBuffer, values2_);
        RequestBuffer(jov::event::kGetFloatBuffer, low_);
        RequestBuffer(jov::event::kGetFloatBuffer, high_);
    }

    static jov::PinSpec FloatOutput(std::int32_t number, const char* name, const char* description, int ninths) {
        return jov::Output(number, jov::PinType::OUT_PARRAY, name, description)
            .At(1, static_cast<float>(ninths) / 9)
            .Kind(jov::kind::kFloatArray);
    }
    static jov::PinSpec TextsOutput(std::int32_t number, const char* name, const char* description, int ninths) {
        return jov::Output(number, jov::PinType::OUT_PARRAY_STRING, name, description)
            .At(1, static_cast<float>(ninths) / 9)
            .Kind(jov::kind::kStringArray);
    }
    void RequestBuffer(tv::DispId event, tv::ArrayView& buffer) {
        jov::RequestHostBuffer(*this, event, kBufferCapacity, buffer);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!RunFlag()) {
            unit_.Connect(0);
            return;
        }
        if (unit_.Connect(1) != 1) return;
        WriteBlock();
        unit_.ShowUnitWindow(0);
    }

    void WriteBlock() {
        if (!unit_.Writable()) return;
        unit_.SetParam(kDeviceParam, device_);
        unit_.SetParam(kCheckTypeParam, checkType_);
        unit_.SetTextParam(kNetFileParam, netFile_, 0.0);
        unit_.SetTextParam(kProfileParam, profile_, 0.0);
        unit_.SetParam(kRoundParam, round_);
        unit_.SetParam(kVoltageParam, voltage_);
    }

    // Written whether or not the unit runs; without a started unit the write has no effect.
    void Switch(bool on) { unit_.SetParam(on ? kSwitchOn : kSwitchOff, 0.0); }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOnOff) Switch(in.bits != 0);
        CJovBasicOle::RefreshData(in);
    }

    ch::CUnit& Unit() override { return unit_; }

    void OnUnitResult() override {
        std::int32_t count = 0, kind = -1;
        if (unit_.ReadResult(count, read_, kind) != 0) return;
        const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, kReadFloats));
        const std::span<const float> block(read_.data(), n);
        switch (kind) {
            case kValuesKind:
                return SendFloats(kValues, values_, block);
            case kValues2Kind:
                return SendFloats(kValues2, values2_, block);
            case kLowKind:
                return SendFloats(kLow, low_, block);
            case kHighKind:
                return SendFloats(kHigh, high_, block);
            case kNamesAKind:
                return SendNames(kNamesA, namesA_, block);
            case kNamesBKind:
                return SendNames(kNamesB, namesB_, block);
            case kStateKind:
                if (!block.empty()) SendValue(kState, HelpString(), block[0]);
                return;
            case kMessageKind:
                return SendMessage(block);
            default:
                return;
        }
    }

    // The copy stops at the end of the host's buffer; without a buffer nothing is sent.
    void SendFloats(std::int32_t pin, const tv::ArrayView& buffer, std::span<const float> block) {
        const std::span<float> room = buffer.WritableFloats();
        if (room.empty()) return;
        const std::size_t n = std::min(block.size(), room.size());
        std::copy_n(block.begin(), n, room.begin());
        SendArray(pin, HelpString(), buffer, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
    }

    static std::span<const char16_t> Utf16(std::span<const float> block) {
        return {reinterpret_cast<const char16_t*>(block.data()), block.size_bytes() / sizeof(char16_t)};
    }
    // The text up to its first NUL, and never beyond the block.
    static QString TextOf(std::span<const char16_t> units) {
        const auto end = std::find(units.begin(), units.end(), u'\0');
        return QString::fromUtf16(units.data(), end - units.begin());
    }

    void SendNames(std::int32_t pin, const tv::ArrayView& buffer, std::span<const float> block) {
        if (buffer.IsNull()) return;
        const std::span<const char16_t> units = Utf16(block);
        const std::size_t n = std::min(units.size() / kNameField, buffer.Count());
        for (std::size_t i = 0; i < n; ++i)
            buffer.SetString(i, TextOf(units.subspan(i * kNameField, kNameField)));
        SendArray(pin, HelpString(), buffer, static_cast<std::int32_t>(n), jov::kind::kStringArray);
    }

    void SendMessage(std::span<const float> block) {
        message_.payload = TextOf(Utf16(block));
        SendTypedValue(kMessage, HelpString(), &message_);
    }

    ch::CUnit unit_;
    std::int32_t device_ = 0;
    std::int32_t checkType_ = 0;
    QString netFile_, profile_;
    std::int32_t round_ = 1;
    std::int32_t voltage_ = 1;
    tv::ArrayView values_, namesA_, namesB_, values2_, low_, high_;
    std::vector<float> read_ = std::vector<float>(kReadFloats, 0.0f);
    tv::TypedValue message_{.kind = jov::kind::kText, .value = std::bit_cast<std::uint64_t>(-1.0)};
};

JOV_COMPONENT(CJOVCableTestCtrl, {.progId = "JOV.CableTest.1",
                                  .name = "Контроль параметров электрических цепей",
                                  .group = jov::Group::Channel,
                                  .icon = "Ω",
                                  .help = "Проверка сопротивления, изоляции и целостности цепей кабельной сети",
                                  .classId = "{4FCAACBE-30E7-413C-B724-76E649F6782A}"})
