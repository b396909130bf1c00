// Logic over a settable number of integer inputs: each member gives its pins' texts, its starting value and how it
// folds one more input in, and whether a resend needs every input or any one.
#pragma once

#include "components/scalar/common/pin_count.h"

namespace jov::scalar {

struct LogicPolySpec {
    const char* caption;
    const char* outputDescription;
    std::int32_t start;
    std::int32_t (*fold)(std::int32_t, std::int32_t);
    bool resendNeedsAll;  // a resend waits for every input, else for any one
};

// `Member` gives `static const LogicPolySpec& Spec()`.
template <class Member>
class CLogicPolyCtrl : public CPinCountCtrl {
public:
    template <class T>
    static void Describe(tv::Members<T>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Input", "Количество входов", &CLogicPolyCtrl::GetInput, &CLogicPolyCtrl::SetInput);
    }

    std::int32_t GetInput() const { return count_; }
    // Never fewer than two inputs; a set is ignored while the count is not positive.
    void SetInput(std::int32_t count) {
        count = std::clamp(count, 2, kMaxRows);
        if (count_ > 0 && count != count_) {
            count_ = count;
            ClearPinValues();
            RebuildPins();
            FireGeometry();
        }
        SetModifiedFlag();
    }

protected:
    enum Pin { kOutput = 1 };
    static const LogicPolySpec& spec() { return Member::Spec(); }

    void OnCreate() override {
        SetQueOnRun(2);
        SetNumberedCaption(QString::fromUtf8(spec().caption) + QStringLiteral(" (множественное)"));
        AddPinsFor(count_);
        built_ = count_;
    }

    void AddPinsFor(std::int32_t count) override {
        AddPin(Output(kOutput, PinType::OUT_BOOL, "Выход", spec().outputDescription));
        for (std::int32_t k = 1; k <= count; ++k)
            AddPin(Input(kOutput + k, PinType::IN_BOOL, "Вход", "Операнд").At(Row(k, count)).Flags(false, false));
    }
    // Three numbers more than the removed ones are blanked; the publication that follows restores them.
    std::int32_t FirstBlankedPin(std::int32_t count) const override { return count - 1; }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        if (LoadedVersion() >= 0x10000) px.Exchange(QStringLiteral("Количество входов"), count_, 2);
        count_ = std::min(count_, kMaxRows);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Every value sends the result at once; inputs silent since the start count as 0.
    void RefreshData(const tv::Arrival& in) override {
        if (in.pin >= 1) StorePinInt(static_cast<std::uint32_t>(in.pin - 1), in.AsInt(), in.label);
        const std::int32_t result = Result();
        if (!Pins().empty()) StorePinInt(0, result, HelpString());
        SendValue(kOutput, HelpString(), result, kind::kInteger);
        CJovBasicOle::RefreshData(in);
    }

    void GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t) override {
        for (std::size_t i = 1; i < Pins().size(); ++i)
            if (!Pins()[i].hasValue) RequestPinRefresh(i);
        const auto inputs = Pins().subspan(std::min<std::size_t>(1, Pins().size()));
        const auto filled = std::count_if(inputs.begin(), inputs.end(), [](const PinRecord& p) { return p.hasValue; });
        if (spec().resendNeedsAll ? !inputs.empty() && filled < std::ssize(inputs) : filled == 0) return;
        SendValue(kOutput, HelpString(), Result(), kind::kInteger);
    }

private:
    std::int32_t Result() const {
        std::int32_t result = spec().start;
        for (std::size_t i = 1; i < Pins().size(); ++i)
            result = spec().fold(result, Pins()[i].lastInt);
        return result;
    }
};

}  // namespace jov::scalar
