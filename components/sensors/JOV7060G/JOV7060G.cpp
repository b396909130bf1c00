// Digital generator JOV7060G: the pulse frequency and duty ratio of the module's generator, written through the
// description exchange, and its switch, posted as a command to byte address 204. The module is found in the device
// table alone (a serial of 0 takes the first generator), its place in the exchange order computed from the tables.
// One worker reads the module every 500 ms when it appears or moves and applies changes every 200 ms, each read or
// write a whole step; a switch that finds the queue full is posted again on the next step.
#include "base/component.h"
#include "components/sensors/common/description.h"
#include "components/sensors/common/serial_text.h"
#include "platform/files/numbers.h"
#include "platform/window/worker.h"

#include <atomic>
#include <mutex>

namespace sensors = jov::sensors;

class CJOV7060GCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV7060GCtrl>& m) {
        using C = CJOV7060GCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Frequency", "Частота генерируемых импульсов", &C::GetFrequency, &C::SetFrequency);
        m.Property(2, "Porosity", "Скважность генерируемых импульсов", &C::GetPorosity, &C::SetPorosity);
        m.Property(3, "Enable", "Включение генератора", &C::GetEnable, &C::SetEnable);
        m.Property(4, "DeviceSerialNumber", "Серийный номер модуля (шестнадцатеричный)", &C::GetSerial, &C::SetSerial)
            .Alias("SerialNumber");
    }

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
    QString GetSerial() const {
        std::lock_guard lock(mutex_);
        return serialText_;
    }
    void SetSerial(QString text) {
        {
            std::lock_guard lock(mutex_);
            serialText_ = std::move(text);
        }
        SetModifiedFlag();
    }

private:
    enum Pin { kFrequencyIn = 1, kPorosityIn, kEnableIn };
    static constexpr std::int32_t kGeneratorType = 16, kEnableAddress = 204;
    static constexpr std::uint32_t kPulses = 521, kSwitch = 361;
    static constexpr int kReadEvery = 5, kApplyEvery = 2;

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

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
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

    // The first generator of the serial (0 takes any); its ordinal, or -1.
    std::int32_t FindGenerator() {
        const std::int32_t k = sensors::FindTypedEntry(view_, kGeneratorType, sensors::ParseSerialText(GetSerial()));
        if (k < 0) return -1;
        entry_ = k;
        board_ = sensors::ReadDeviceEntry(view_, static_cast<std::size_t>(k)).board;
        return sensors::TableOrdinal(view_, static_cast<std::size_t>(k));
    }

    // What the module holds becomes the applied copies, and the properties where no change of the user waits to
    // go out (one set while a write was under way, or an Enable that found the queue full).
    void Show() {
        if (const sensors::StructureRecord* pulses = description_.Find(kPulses)) {
            Follow(frequency_, appliedFrequency_, pulses->Get<std::int32_t>(0));
            Follow(porosity_, appliedPorosity_, pulses->Get<float>(4));
        }
        if (const sensors::StructureRecord* sw = description_.Find(kSwitch))
            Follow(enable_, appliedEnable_, sw->Get<std::int32_t>(0));
    }
    template <class T>
    static void Follow(std::atomic<T>& requested, T& applied, T module) {
        T expected = applied;
        requested.compare_exchange_strong(expected, module);
        applied = module;
    }

    void ReadStep(std::stop_token stop) {
        const std::int32_t k = FindGenerator();
        if (k < 0) {
            found_ = false;
        } else if (k != previous_ || !found_) {
            sensors::DeviceDescription answer;
            const sensors::ExchangeResult result = sensors::ReadDevice(
                view_, [this] { return FindGenerator(); }, stop, answer);
            // An abandoned read keeps the properties; the next pass reads again.
            if (result == sensors::ExchangeResult::Answered && !answer.first.empty() && !answer.second.empty()) {
                description_ = std::move(answer);
                Show();
                found_ = true;
            }
        }
        previous_ = k;
    }

    void ApplyStep(std::stop_token stop) {
        if (!found_) return;
        const std::int32_t enable = enable_;
        if (enable != appliedEnable_) {
            const std::uint32_t word = static_cast<std::uint32_t>(enable);
            if (FindGenerator() >= 0 && sensors::PostCommand(view_, entry_, kEnableAddress, std::span(&word, 1)))
                appliedEnable_ = enable;
        }
        const std::int32_t frequency = frequency_;
        const float porosity = porosity_;
        if (frequency == appliedFrequency_ && !sensors::BeyondNetworkTolerance(appliedPorosity_, porosity)) return;
        sensors::StructureRecord* pulses = description_.Find(kPulses);
        const std::int32_t k = FindGenerator();
        if (pulses == nullptr || k < 0) {
            found_ = false;  // the module has gone: nothing goes out with ordinal -1
            return;
        }
        pulses->Put<std::int32_t>(0, frequency);
        pulses->Put<float>(4, porosity);
        sensors::DeviceDescription answer;
        const sensors::ExchangeResult result = sensors::WriteDescription(
            view_, description_, k, board_, stop, &answer, {.checkMs = 100, .maxChecks = 500, .delayMs = 6000});
        if (result != sensors::ExchangeResult::Answered || answer.ordinal != k || answer.first.empty() ||
            answer.second.empty()) {
            found_ = false;
            return;
        }
        description_ = std::move(answer);
        appliedFrequency_ = frequency;
        appliedPorosity_ = porosity;
        Show();
        tv::Worker::Wait(stop, std::chrono::milliseconds(500));
    }

    void Run(std::stop_token stop) {
        for (int pass = 0;; ++pass) {
            if (view_.Ensure()) {
                if (pass % kReadEvery == 0) ReadStep(stop);
                if (pass % kApplyEvery == 0) ApplyStep(stop);
            }
            if (!tv::Worker::Wait(stop, std::chrono::milliseconds(100))) return;
        }
    }

    std::atomic<std::int32_t> frequency_ = 240, enable_ = 0;
    std::atomic<float> porosity_ = 0.00096f;
    mutable std::mutex mutex_;  // the serial text
    QString serialText_ = QStringLiteral("0x0000000000000000");
    // The worker's own.
    std::int32_t appliedFrequency_ = 240, appliedEnable_ = 0;
    float appliedPorosity_ = 0.00096f;
    sensors::DeviceDescription description_;
    bool found_ = false;
    std::int32_t previous_ = -1, entry_ = -1, board_ = -1;
    sensors::AreaView view_{sensors::kDeviceAreaName};
    tv::Worker worker_;
};

JOV_COMPONENT(CJOV7060GCtrl, {.progId = "JOV.7060G.1",
                              .name = "Цифровой генератор",
                              .group = jov::Group::Sensor,
                              .icon = "⎍",
                              .help = "Задаёт частоту, скважность и включение генератора импульсов модуля JOV7060G"})
