// Digital generator JOV7060G: the pulse frequency and duty ratio of the module's generator, written through the
// description exchange, and its switch, posted as a command to byte address 204. The module is found in the device
// table alone (a serial of 0 takes the first generator), its place in the exchange order computed from the tables.
// A switch that finds the queue full is posted again on the next step.
#include "components/sensors/common/described_module.h"
#include "platform/files/numbers.h"

namespace sensors = jov::sensors;

class CJOV7060GCtrl final : public sensors::CDescribedModuleCtrl {
public:
    static void Describe(tv::Members<CJOV7060GCtrl>& m) {
        using C = CJOV7060GCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Frequency", "Частота генерируемых импульсов", &C::GetFrequency, &C::SetFrequency);
        m.Property(2, "Porosity", "Скважность генерируемых импульсов", &C::GetPorosity, &C::SetPorosity);
        m.Property(3, "Enable", "Включение генератора", &C::GetEnable, &C::SetEnable);
        m.Property(4, "DeviceSerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerialText,
                   &C::SetSerialText)
            .Alias("SerialNumber");
    }

    CJOV7060GCtrl() : CDescribedModuleCtrl(kGeneratorType) {}

    std::int32_t GetFrequency() const { return frequency_; }
    void SetFrequency(std::int32_t v) {
        frequency_ = v;
        SetModifiedFlag();
    }
    float GetPorosity() const { return porosity_; }
    void SetPorosity(float v) {
        porosity_ = v;
        SetModifiedFlag();
    }
    tv::VBool GetEnable() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(enable_.load())); }
    // True from the property goes out as -1, from the pin as 1.
    void SetEnable(tv::VBool on) {
        enable_ = static_cast<std::int32_t>(on.raw);
        SetModifiedFlag();
    }

private:
    enum Pin { kFrequencyIn = 1, kPorosityIn, kEnableIn };
    static constexpr std::int32_t kGeneratorType = 16, kEnableAddress = 204;
    static constexpr std::uint32_t kPulses = 521, kSwitch = 361;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Управление цифровым генератором"));
        AddPin(kFrequencyIn, QStringLiteral("Частота"), QStringLiteral("Частота генерируемых импульсов"), 0, 0.25f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kPorosityIn, QStringLiteral("Скважность"), QStringLiteral("Скважность генерируемых импульсов"), 0, 0.5f,
               jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
        AddPin(kEnableIn, QStringLiteral("Вкл./Выкл."), QStringLiteral("Включение генератора"), 0, 0.75f,
               jov::PinSide::Left, jov::PinType::IN_BOOL, jov::kind::kInteger, false, false);
        AddPropertyManagerPin();
        worker_.Start([this](std::stop_token stop) { Run(stop); });
    }

    void OnClose() override {
        worker_.Stop();
        CJovBasicOle::OnClose();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kFrequencyIn) frequency_ = tv::TruncateToInt32(in.AsFloat());
        if (in.pin == kPorosityIn) porosity_ = in.AsFloat();
        if (in.pin == kEnableIn) enable_ = in.AsInt();
        CJovBasicOle::RefreshData(in);
    }

    // At a read what the module holds becomes the applied copies and the properties.
    void Show() override { Take(nullptr, nullptr, nullptr); }
    // After a write only the properties that still equal what went out follow the answer: a frequency or duty ratio
    // set while the write was under way stays, and so does an Enable that found the queue full.
    void Take(const std::int32_t* sentFrequency, const float* sentPorosity, const std::int32_t* sentEnable) {
        if (const sensors::StructureRecord* pulses = description_.Find(kPulses)) {
            Follow(frequency_, appliedFrequency_, pulses->Get<std::int32_t>(0), sentFrequency);
            Follow(porosity_, appliedPorosity_, pulses->Get<float>(4), sentPorosity);
        }
        if (const sensors::StructureRecord* sw = description_.Find(kSwitch))
            Follow(enable_, appliedEnable_, sw->Get<std::int32_t>(0), sentEnable);
    }
    void ApplyStep(std::stop_token stop) override {
        if (!described_) return;
        const std::int32_t enable = enable_;
        if (enable != appliedEnable_) {
            const std::uint32_t word = static_cast<std::uint32_t>(enable);
            if (FindModule() >= 0 && sensors::PostCommand(view_, entry_, kEnableAddress, std::span(&word, 1)))
                appliedEnable_ = enable;
        }
        const std::int32_t frequency = frequency_;
        const float porosity = porosity_;
        if (frequency == appliedFrequency_ && !sensors::BeyondNetworkTolerance(appliedPorosity_, porosity)) return;
        sensors::StructureRecord* pulses = description_.Find(kPulses);
        const std::int32_t k = FindModule();
        if (pulses == nullptr || k < 0) {
            described_ = false;  // the module has gone: nothing goes out with ordinal -1
            return;
        }
        pulses->Put<std::int32_t>(0, frequency);
        pulses->Put<float>(4, porosity);
        sensors::DeviceDescription answer;
        const sensors::ExchangeResult result = sensors::WriteDescription(
            view_, description_, k, board_, stop, &answer, {.checkMs = 100, .maxChecks = 500, .delayMs = 6000});
        if (result != sensors::ExchangeResult::Answered || answer.ordinal != k || answer.first.empty() ||
            answer.second.empty()) {
            described_ = false;
            return;
        }
        description_ = std::move(answer);
        appliedFrequency_ = frequency;
        appliedPorosity_ = porosity;
        const std::int32_t postedEnable = appliedEnable_;
        Take(&frequency, &porosity, &postedEnable);
        tv::Worker::Wait(stop, std::chrono::milliseconds(500));
    }

    std::atomic<std::int32_t> frequency_ = 240, enable_ = 0;
    std::atomic<float> porosity_ = 0.00096f;
    // The worker's own.
    std::int32_t appliedFrequency_ = 240, appliedEnable_ = 0;
    float appliedPorosity_ = 0.00096f;
    tv::Worker worker_;
};

JOV_COMPONENT(CJOV7060GCtrl, {.progId = "JOV.7060G.1",
                              .name = "Цифровой генератор",
                              .group = jov::Group::Sensor,
                              .icon = "⎍",
                              .help = "Задаёт частоту, скважность и включение генератора импульсов модуля JOV7060G"})
