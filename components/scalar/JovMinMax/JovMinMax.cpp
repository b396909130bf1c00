// Maximum or minimum of several inputs, taken over aligned sets: each input's values queue up, and every time each
// input holds one, the oldest of each forms the set whose extreme is sent.
#include "components/scalar/common/input_aligner.h"
#include "components/scalar/common/pin_count.h"

#include <algorithm>

class CJovMinMaxCtrl final : public jov::scalar::CPinCountCtrl {
public:
    static void Describe(tv::Members<CJovMinMaxCtrl>& m) {
        m.Property(1, "NumberInput", "Количество входов", &CJovMinMaxCtrl::GetNumberInput,
                   &CJovMinMaxCtrl::SetNumberInput);
        m.Property(2, "MinMax", "Максимальное или минимальное значение", &CJovMinMaxCtrl::GetMinMax,
                   &CJovMinMaxCtrl::SetMinMax);
        m.Property(3, "BuffersSizeMax", "Наибольшая длина очереди входа", &CJovMinMaxCtrl::GetBuffersSizeMax,
                   &CJovMinMaxCtrl::SetBuffersSizeMax);
    }

    CJovMinMaxCtrl() { count_ = built_ = 3; }

    std::int32_t GetNumberInput() const { return count_; }
    // Only while stopped. The aligner holds at most its own number of queues, so the count stops there too.
    void SetNumberInput(std::int32_t count) {
        if (!RunFlag()) {
            count = std::clamp(count, 2, static_cast<std::int32_t>(Aligner::kMaxInputs));
            if (count != count_) {
                count_ = count;
                RebuildPins();
                FireGeometry();
            }
        }
        SetModifiedFlag();
    }

    QString GetMinMax() const { return maximum_ ? kMaximum : QStringLiteral("Минимальное"); }
    void SetMinMax(const QString& text) {
        if (!RunFlag()) maximum_ = text == kMaximum;
        SetModifiedFlag();
    }

    std::int32_t GetBuffersSizeMax() const { return static_cast<std::int32_t>(aligner_.Window()); }
    void SetBuffersSizeMax(std::int32_t window) {
        aligner_.SetWindow(static_cast<std::uint32_t>(std::clamp(window, 10, 100)));
        SetModifiedFlag();
    }

private:
    using Aligner = jov::scalar::CInputAligner<float>;
    enum Pin { kOutput = 1, kFirstInput };
    static inline const QString kMaximum = QStringLiteral("Максимальное");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Максимальное/минимальное значение"));
        AddPinsFor(count_);
        built_ = count_;
        OnPinsRebuilt();
    }

    void AddPinsFor(std::int32_t count) override {
        AddPin(jov::Output(kOutput, jov::PinType::OUT_SIGNAL, "Выход", "Результат"));
        for (std::int32_t k = 1; k <= count; ++k)
            AddPin(jov::Input(kOutput + k, jov::PinType::IN_SIGNAL, "Вход", "Входное значение")
                       .At(Row(k, count))
                       .Flags(false, false));
    }
    std::int32_t FirstBlankedPin(std::int32_t count) const override { return count - 1; }
    // The block keeps its size whatever the count.
    std::optional<std::int32_t> HeightFor(std::int32_t) const override { return std::nullopt; }
    // A count of no inputs leaves no queues, so nothing is released.
    void OnPinsRebuilt() override {
        if (!aligner_.SetInputCount(static_cast<std::uint32_t>(std::max(count_, 0))))
            aligner_ = Aligner(aligner_.Window());
    }

    void DoPropExchange(tv::PropExchange& px) override {
        std::uint32_t own = 0x10000;
        px.ExchangeVersion(own, 0x10000, true);
        ExchangeBaseProperties(px, 0x10000);
        if (own >= 0x10000 && LoadedVersion() >= 0x10000) {
            // Only the setter raises a count to two; a stored one is taken up to what the aligner holds.
            px.Exchange(QStringLiteral("Количество входов"), count_, 3);
            count_ = std::min(count_, static_cast<std::int32_t>(Aligner::kMaxInputs));
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (RunFlag() && in.kind == jov::kind::kFloat && in.pin >= kFirstInput &&
            aligner_.Add(in.pin - kFirstInput, in.AsFloat()) && aligner_.Collect(released_)) {
            const auto extreme = maximum_ ? std::max_element(released_.begin(), released_.end())
                                          : std::min_element(released_.begin(), released_.end());
            SendValue(kOutput, HelpString(), *extreme);
        }
        CJovBasicOle::RefreshData(in);
    }

    void OnClose() override {
        aligner_.Clear();
        CJovBasicOle::OnClose();
    }

    bool maximum_ = true;
    Aligner aligner_{10};
    std::vector<float> released_;
};

JOV_COMPONENT(CJovMinMaxCtrl, {.progId = "JOV.JovMinMax.1",
                               .name = "Максимальное/минимальное значение",
                               .group = jov::Group::Scalar,
                               .icon = "⇅",
                               .help = "Посылает наибольшее или наименьшее из значений нескольких входов"})
