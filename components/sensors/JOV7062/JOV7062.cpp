// Two-relay module: the state, start mode, timer and pulse count of each of the module's two relays, from the
// properties or the eight inputs, kept in step with the module's parameter image by commands in the device server's
// queue. A worker looks the module up every 50 ms: when it appears it gets all eight parameters, later only the run
// from the lowest changed one on. A parameter counts as sent only once its command is in the queue, so a full queue
// delays a change to the next pass instead of losing it.
#include "base/component.h"
#include "components/sensors/common/description.h"
#include "components/sensors/common/device_memory.h"
#include "platform/files/numbers.h"
#include "platform/window/worker.h"

#include <array>
#include <atomic>
#include <bit>
#include <cmath>

namespace sensors = jov::sensors;

class CJOV7062Ctrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOV7062Ctrl>& m) {
        using C = CJOV7062Ctrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "StateR1", "Состояние реле 1: A; B;", &C::GetState<0>, &C::SetState<0>);
        m.Property(2, "ModeStartR1", "Режим запуска реле 1: Старт; Таймер;", &C::GetMode<1>, &C::SetMode<1>);
        m.Property(3, "TimerR1", "Таймер реле 1", &C::GetFloat<2>, &C::SetFloat<2>);
        m.Property(4, "PulseNumR1", "Количество импульсов реле 1", &C::GetFloat<3>, &C::SetFloat<3>);
        m.Property(5, "StateR2", "Состояние реле 2: A; B;", &C::GetState<4>, &C::SetState<4>);
        m.Property(6, "ModeStartR2", "Режим запуска реле 2: Старт; Таймер;", &C::GetMode<5>, &C::SetMode<5>);
        m.Property(7, "TimerR2", "Таймер реле 2", &C::GetFloat<6>, &C::SetFloat<6>);
        m.Property(8, "PulseNumR2", "Количество импульсов реле 2", &C::GetFloat<7>, &C::SetFloat<7>);
        m.Property(9, "SerialNumH", "Старшая половина серийного номера модуля", &C::GetSerialHigh, &C::SetSerialHigh);
        m.Property(10, "SerialNumL", "Младшая половина серийного номера модуля", &C::GetSerialLow, &C::SetSerialLow);
    }

    std::int32_t GetSerialHigh() const { return high_; }
    void SetSerialHigh(std::int32_t v) { SetSerialHalf(high_, v); }
    std::int32_t GetSerialLow() const { return low_; }
    void SetSerialLow(std::int32_t v) { SetSerialHalf(low_, v); }

private:
    static constexpr std::size_t kParameters = 8;
    static constexpr std::int32_t kFirstAddress = 192;
    static constexpr auto kPassMs = std::chrono::milliseconds(50);

    // Parameters 0, 1, 4 and 5 are integers, the others floats.
    static constexpr bool IsInteger(std::size_t k) { return k % 4 < 2; }

    template <std::size_t K>
    QString GetState() const {
        return Integer(K) == 1 ? QStringLiteral("B") : QStringLiteral("A");
    }
    template <std::size_t K>
    void SetState(QString text) {
        SetInteger(K, text == u"A" ? 0 : 1);
    }
    template <std::size_t K>
    QString GetMode() const {
        return Integer(K) == 1 ? QStringLiteral("Таймер") : QStringLiteral("Старт");
    }
    template <std::size_t K>
    void SetMode(QString text) {
        SetInteger(K, text == u"Старт" ? 0 : 1);
    }
    template <std::size_t K>
    float GetFloat() const {
        return std::bit_cast<float>(params_[K].load());
    }
    template <std::size_t K>
    void SetFloat(float v) {
        params_[K] = std::bit_cast<std::uint32_t>(v);
        SetModifiedFlag();
    }

    std::int32_t Integer(std::size_t k) const { return static_cast<std::int32_t>(params_[k].load()); }
    void SetInteger(std::size_t k, std::int32_t v) {
        params_[k] = static_cast<std::uint32_t>(v);
        SetModifiedFlag();
    }
    // Another serial names another module, which gets the whole parameter set when it is found.
    void SetSerialHalf(std::atomic<std::int32_t>& half, std::int32_t v) {
        if (half.exchange(v) != v) serialChanged_ = true;
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Управление реле"));
        static constexpr std::array<const char*, kParameters> kShort{
            "Сост. Р1", "Режим Р1", "Таймер Р1", "Кол. им. Р1", "Сост. Р2", "Режим Р2", "Таймер Р2", "Кол. им. Р2"};
        static constexpr std::array<const char*, 4> kWhat{"Состояние реле ", "Режим запуска реле ", "Таймер реле ",
                                                          "Количество импульсов реле "};
        for (std::size_t k = 0; k < kParameters; ++k)
            AddPin(static_cast<std::int32_t>(k + 1), QString::fromUtf8(kShort[k]),
                   QString::fromUtf8(kWhat[k % 4]) + QString::number(k / 4 + 1), 0, static_cast<float>(k + 1) / 9,
                   jov::PinSide::Left, jov::PinType::IN_SIGNAL, jov::kind::kFloat, false, false);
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
        if (in.pin >= 1 && in.pin <= static_cast<std::int32_t>(kParameters)) {
            const auto k = static_cast<std::size_t>(in.pin - 1);
            const float v = in.AsFloat();
            params_[k] =
                IsInteger(k) ? static_cast<std::uint32_t>(tv::TruncateToInt32(v)) : std::bit_cast<std::uint32_t>(v);
        }
        CJovBasicOle::RefreshData(in);
    }

    static float AsNumber(std::size_t k, std::uint32_t bits) {
        return IsInteger(k) ? static_cast<float>(static_cast<std::int32_t>(bits)) : std::bit_cast<float>(bits);
    }

    // The worker's pass.
    void Pass() {
        if (serialChanged_.exchange(false)) found_ = false;
        const std::uint64_t serial = static_cast<std::uint64_t>(static_cast<std::uint32_t>(high_.load())) << 32 |
                                     static_cast<std::uint32_t>(low_.load());
        if (!view_.Ensure()) return;
        const std::int32_t entry = sensors::FindDeviceEntry(view_, serial);
        if (entry < 0) {
            found_ = false;
            return;
        }
        std::array<std::uint32_t, kParameters> now{};
        for (std::size_t k = 0; k < kParameters; ++k)
            now[k] = params_[k].load();
        std::array<bool, kParameters> changed{};
        std::size_t from = kParameters;
        for (std::size_t k = kParameters; k-- > 0;) {
            const float a = AsNumber(k, sent_[k]), b = AsNumber(k, now[k]);
            changed[k] = !found_ || sensors::BeyondNetworkTolerance(a, b);
            if (changed[k]) from = k;
        }
        if (from == kParameters) return;
        if (!sensors::PostCommand(view_, entry, kFirstAddress + 4 * static_cast<std::int32_t>(from),
                                  std::span(now).subspan(from)))
            return;
        for (std::size_t k = from; k < kParameters; ++k)
            if (changed[k]) sent_[k] = now[k];
        found_ = true;
    }

    void Run(std::stop_token stop) {
        do
            Pass();
        while (tv::Worker::Wait(stop, kPassMs));
    }

    std::array<std::atomic<std::uint32_t>, kParameters> params_{};
    std::atomic<std::int32_t> high_ = 0, low_ = 0;
    std::atomic<bool> serialChanged_ = false;
    // The worker's own.
    sensors::AreaView view_{sensors::kDeviceAreaName};
    std::array<std::uint32_t, kParameters> sent_{};
    bool found_ = false;
    tv::Worker worker_;
};

JOV_COMPONENT(CJOV7062Ctrl, {.progId = "JOV.7062.1",
                             .name = "Синхронный генератор",
                             .group = jov::Group::Sensor,
                             .icon = "⎇",
                             .help = "Управляет двумя реле модуля JOV7062: состояние, режим запуска, таймер и "
                                     "количество импульсов"})
