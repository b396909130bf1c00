// Generator superposition: plays the sum of up to thirteen generators on one generator output. Each generator linked
// into its input hands its parameters over (remote mode) instead of driving a unit of its own; the superposition keeps
// a copy of every kind's parameters and writes them all, kind after kind, to its own generator unit, a moment after
// the last change.
#include "components/generators/common/generator_unit.h"

#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"

#include <array>
#include <cmath>

namespace gen = jov::generators;

namespace {

// An input: the generator it takes and the kind that generator plays here (kind = pin - 1).
struct Input {
    const char* shortName;
    const char* description;
    const char* progId;
};
constexpr std::int32_t kFirstInput = 2;
constexpr Input kInputs[] = {
    {"Синус", "Генератор сигнала синусоидальной формы", "JOV.GeneratorSinus.1"},
    {"Радиоим.", "Генератор сигнала радиоимпульсной формы", "JOV.GeneratorRadioImp.1"},
    {"Шум", "Генератор шумового сигнала", "JOV.GeneratorNoise.1"},
    {"ЛинЧМ", "Генератор частотно-модулированного сигнала с линейной разверткой по частоте", "JOV.GeneratorLinCHM.1"},
    {"ЛогЧМ", "Генератор  частотно-модулированного сигнала с логарифмической разверткой по частоте",
     "JOV.GeneratorLogCHM.1"},
    {"Импульс", "Генератор прямоугольных импульсов", "JOV.GeneratorImp.1"},
    {"Файл", "Генератор сигнала из файла", "JOV.GeneratorFile.1"},
    {"Синус2", "Генератор второго сигнала синусоидальной формы", "JOV.GeneratorSinus.1"},
    {"АМ", "Генератор амплитудно-модулированного сигнала", "JOV.GeneratorAM.1"},
    {"ЧМ", "Генератор частотно-модулированного сигнала", "JOV.GeneratorCHM.1"},
    {"Пила", "Генератор пилообразоного сигнала", "JOV.GeneratorSaw.1"},
    {"Вход", "Генератор сигнала со входа", "JOV.GeneratorInput.1"},
    {"Баркер", "Генератор сигнала по кодам Баркера", "JOV.GeneratorBarker.1"},
};
constexpr std::size_t kInputCount = std::size(kInputs);

// Barker codes: no generator of this system plays them, but a peer may still report them; this block is the
// superposition's own.
using T = gen::ParameterType;
constexpr std::int32_t kBarkerKind = 13;
constexpr gen::KindParameter kBarkerParameters[] = {{60, 37, T::Float}, {61, 38, T::Int}, {59, 39, T::Float},
                                                    {62, 40, T::Float}, {64, 41, T::Int}, {63, 42, T::Int}};
constexpr gen::GeneratorKind kBarker = {kBarkerKind, 14, kBarkerParameters, 65};

const gen::GeneratorKind* KindRow(std::int32_t kind) {
    if (const gen::GeneratorKind* row = gen::FindKind(kind)) return row;
    return kind == kBarkerKind ? &kBarker : nullptr;
}

// The order in which each kind's parameters are written, by remote code (kinds 1 to 13); their unit indices and types
// are the kinds' rows.
constexpr std::int32_t kSineOrder[] = {0, 1, 2}, kRadioPulseOrder[] = {4, 6, 5, 7, 8}, kNoiseOrder[] = {10, 12, 13, 11},
                       kLinearOrder[] = {17, 18, 15, 16, 19}, kLogOrder[] = {23, 24, 21, 22, 25},
                       kPulseOrder[] = {27, 28, 29, 30}, kFileOrder[] = {32, 33, 34}, kSecondSineOrder[] = {36, 37, 38},
                       kAmOrder[] = {41, 42, 40, 43}, kFmOrder[] = {46, 47, 45, 48}, kSawOrder[] = {51, 50, 52, 53, 54},
                       kInputOrder[] = {56, 57}, kBarkerOrder[] = {60, 61, 59, 62, 64, 63};
constexpr std::span<const std::int32_t> kWriteOrder[] = {
    kSineOrder,       kRadioPulseOrder, kNoiseOrder, kLinearOrder, kLogOrder,   kPulseOrder, kFileOrder,
    kSecondSineOrder, kAmOrder,         kFmOrder,    kSawOrder,    kInputOrder, kBarkerOrder};

// The sweeps' duration at index 7, computed from their start, end and rate: linear (end - start) / rate, logarithmic
// the octaves over the rate in octaves a minute.
struct Sweep {
    std::int32_t kind, start, end, rate;
    bool logarithmic;
};
constexpr Sweep kSweeps[] = {{4, 17, 18, 19, false}, {5, 23, 24, 25, true}};
constexpr std::int32_t kDurationIndex = 7;

constexpr std::int32_t kCodeCount = 66;
constexpr std::int32_t kFileNameCode = 34;
constexpr std::uint32_t kRewriteTimer = 1025;
constexpr int kRewriteTicks = 6;

}  // namespace

// The superposition is never handed over itself: it takes the reports of its generators (event 151) in place of
// remote mode.
class CJovGeneratorAllCtrl final : public gen::CGeneratorUnitCtrl {
public:
    static void Describe(tv::Members<CJovGeneratorAllCtrl>& m) {
        using C = CJovGeneratorAllCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        DescribeDevice(m, 1, &C::SetNumber);
    }

    // Within the outputs the host counts; written at once.
    void SetNumber(std::int32_t number) {
        gen::GeneratorBlock& b = Block();
        if (number != b.number) {
            std::int32_t count = 0;
            tv::Fire(*this, jov::event::kGetMaxQuanDac, tv::Out(count));
            if (number >= count) number = count - 1;
            b.number = std::max(number, 0);
            b.UpdateAddress();
            b.WriteNumberOrAddress();
        }
        SetModifiedFlag();
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        if (ownPin < kFirstInput || ownPin >= kFirstInput + static_cast<std::int32_t>(kInputCount)) return 0;
        const auto peer = static_cast<tv::WindowHandle>(peerWindow);
        for (const jov::LinkRecord& link : Links()) {
            if (link.ownPin != ownPin || link.peerWindow != peer) continue;
            tv::IDispatch* dispatch = link.peerDispatch.Get();
            if (!tv::IsWindow(peer) || dispatch == nullptr) continue;
            const QString progId = dispatch->ProgId();
            if (progId.isEmpty()) return -1;
            if (progId != QString::fromLatin1(InputOf(ownPin).progId)) return 0;  // stays autonomous
            peers_[Slot(ownPin)] = peer;
            FireChangeGenParam(peer, gen::kRemoteMode, 1.0f);
            if (ownPin == kSinePin) FireChangeGenParam(peer, gen::kSineSlot, 1.0f);
            if (ownPin == kSecondSinePin) FireChangeGenParam(peer, gen::kSineSlot, 2.0f);
            return 0;
        }
        return 0;
    }

    // A report of a linked generator; the unit hears of it once the reports pause.
    std::int32_t OnChangeGenParam(std::int32_t code, float value, QString text) override {
        if (code == kFileNameCode) {
            fileName_ = text;
        } else if (const auto type = SlotType(code)) {
            double& slot = values_[static_cast<std::size_t>(code)];
            if (*type == gen::ParameterType::Float) {
                const auto old = static_cast<float>(slot);
                if (tv::BeyondTolerance(old, value)) slot = value;
            } else {
                slot = tv::TruncateToInt32(value);
            }
        }
        KillTimer(kRewriteTimer);
        SetTimer(kRewriteTimer, 20);
        return 0;
    }

private:
    static constexpr std::int32_t kSinePin = 2, kSecondSinePin = 9;

    static const Input& InputOf(std::int32_t pin) { return kInputs[Slot(pin)]; }
    static std::size_t Slot(std::int32_t pin) { return static_cast<std::size_t>(pin - kFirstInput); }
    static std::int32_t KindOf(std::size_t slot) { return static_cast<std::int32_t>(slot) + 1; }

    // The type of a remote code's slot; none for a code that no kind has.
    static std::optional<gen::ParameterType> SlotType(std::int32_t code) {
        if (code < 0 || code >= kCodeCount) return std::nullopt;
        for (std::size_t slot = 0; slot < kInputCount; ++slot)
            if (const gen::GeneratorKind* row = KindRow(KindOf(slot))) {
                if (row->onCode == code) return gen::ParameterType::Int;
                for (const gen::KindParameter& p : row->parameters)
                    if (p.code == code) return p.type;
            }
        // What the duration is computed from is kept whatever the sweeps' rows say.
        for (const Sweep& sweep : kSweeps)
            if (code == sweep.start || code == sweep.end || code == sweep.rate) return gen::ParameterType::Float;
        return std::nullopt;
    }
    double Value(std::int32_t code) const {
        return code >= 0 && code < kCodeCount ? values_[static_cast<std::size_t>(code)] : 0.0;
    }

    void Write(std::int32_t index, double value) { Block().Write(index, value); }

    // Every kind in order, each with its parameters and its own on or off.
    void WriteAll() {
        gen::GeneratorBlock& b = Block();
        if (!b.Writable()) return;
        b.WriteNumberOrAddress();
        for (std::size_t slot = 0; slot < kInputCount; ++slot) {
            const std::int32_t kind = KindOf(slot);
            Write(gen::index::kKind, kind);
            const gen::GeneratorKind* row = KindRow(kind);
            const Sweep* sweep = nullptr;
            for (const Sweep& s : kSweeps)
                if (s.kind == kind) sweep = &s;
            if (row != nullptr)
                for (const std::int32_t code : kWriteOrder[slot])
                    for (const gen::KindParameter& p : row->parameters) {
                        if (p.code != code || p.index < 0 || (sweep != nullptr && p.index == kDurationIndex)) continue;
                        if (p.type == gen::ParameterType::Text)
                            b.SetTextParamA(p.index, tv::EncodeCp1251(fileName_));
                        else
                            Write(p.index, Value(p.code));
                    }
            if (sweep != nullptr) Write(kDurationIndex, Duration(*sweep));
            const bool on = row != nullptr && Value(row->onCode) != 0;
            Write(on ? gen::index::kKindOn : gen::index::kKindOff, 0);
        }
    }

    // As computed, in single precision: a rate of 0 or a start at 0 makes it infinite or not a number.
    float Duration(const Sweep& sweep) const {
        const auto start = static_cast<float>(Value(sweep.start)), end = static_cast<float>(Value(sweep.end));
        const auto rate = static_cast<float>(Value(sweep.rate));
        if (!sweep.logarithmic) return (end - start) / rate;
        return std::log10(end / start) / std::log10(2.0f) / rate * 60.0f;
    }

    void OnTimer(std::uint32_t id) override {
        if (id != kRewriteTimer) {
            CJovBasicOle::OnTimer(id);
            return;
        }
        if (++ticks_ > kRewriteTicks) {
            ticks_ = 0;
            KillTimer(kRewriteTimer);
            WriteAll();
        }
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (Block().Connect(run ? 1 : 0) != 1) return;
        WriteAll();
        Block().ShowUnitWindow(0);
        Write(gen::index::kOutputOn, 0);
    }

    // A generator let go drives its own unit again, and its signal leaves the sum.
    void UnlinkPeer(tv::WindowHandle peer, std::int32_t ownPin) override {
        CJovBasicOle::UnlinkPeer(peer, ownPin);
        bool released = false;
        for (std::size_t slot = 0; slot < kInputCount; ++slot) {
            if (peers_[slot] == 0 || Linked(static_cast<std::int32_t>(slot) + kFirstInput, peers_[slot])) continue;
            FireChangeGenParam(peers_[slot], gen::kRemoteMode, 0.0f);
            peers_[slot] = 0;
            if (const gen::GeneratorKind* row = KindRow(KindOf(slot)))
                values_[static_cast<std::size_t>(row->onCode)] = 0;
            released = true;
        }
        if (released) WriteAll();
    }
    // Whether the generator in a slot is still linked there (another one may remain on the pin).
    bool Linked(std::int32_t pin, tv::WindowHandle peer) const {
        for (const jov::LinkRecord& link : Links())
            if (link.ownPin == pin && link.peerWindow == peer) return true;
        return false;
    }

    void OnClose() override {
        for (tv::WindowHandle& peer : peers_)
            if (peer != 0) {
                FireChangeGenParam(peer, gen::kRemoteMode, 0.0f);
                peer = 0;
            }
        CJovBasicOle::OnClose();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Суперпозиция генераторов"));
        AddPin(kChannelPin, QStringLiteral("Канал"), QStringLiteral("Выход -  канал генератора"), 1.0f, 0.5f,
               jov::PinSide::Right, jov::PinType::OUT_POLYSIGNAL, jov::kind::kLabelledText, true, true);
        for (std::size_t slot = 0; slot < kInputCount; ++slot) {
            const auto pin = static_cast<std::int32_t>(slot) + kFirstInput;
            AddPin(pin, QString::fromUtf8(kInputs[slot].shortName), QString::fromUtf8(kInputs[slot].description), 0.0f,
                   static_cast<float>(pin - 1) / 14.0f, jov::PinSide::Left, jov::PinType::IN_POLYSIGNAL,
                   jov::kind::kLabelledText, false, false);
        }
        SetUpUnit();
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x30000 && DefaultVersion() >= 0x30000) {
            gen::GeneratorBlock& b = Block();
            px.Exchange(QStringLiteral("Номер генератора"), b.number, 0);
            px.Exchange(QStringLiteral("Серийный номер устройства"), b.serial, 0);
            b.UpdateAddress();
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    std::array<tv::WindowHandle, kInputCount> peers_{};
    std::array<double, kCodeCount> values_{};
    QString fileName_;
    int ticks_ = 0;
};

JOV_COMPONENT(CJovGeneratorAllCtrl, {.progId = "JOV.GeneratorAll.1",
                                     .name = "Суперпозиция генераторов",
                                     .group = jov::Group::Unit,
                                     .icon = "⊕",
                                     .help = "Сумма сигналов связанных генераторов на одном выходе генератора "
                                             "устройства"})
