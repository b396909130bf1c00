// The statistics control: pin 1's array through the library's statistic, the result on pin 2.
#include "components/array/common/statistics.h"

namespace jov::array {

// Runs one array statistic, chosen by spec_, as a control. An arriving array is recorded in kept_
// and ComputeAndSend sends its statistic, except that the size is answered straight from the
// arrival. Because the array is kept, a change of the result type can compute again without new
// input.
void CArrayStatisticCtrl::OnCreate() {
    SetNumberedCaption(QString::fromUtf8(spec_.caption));
    AddPin(Input(kInput, PinType::IN_PARRAY, "{ Y }", spec_.inputDescription).Kind(kind::kFloatArray));
    AddPin(Output(kOutput, PinType::OUT_SIGNAL, "Число(Yn)", "Выходное значение").Kind(kind::kFloat));
    AddPropertyManagerPin();
}

void CArrayStatisticCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x30000);
    ExchangeOwn(px);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CArrayStatisticCtrl::RefreshData2(const tv::ArrayArrival& in) {
    if (in.pin == kInput) {
        Keep(kept_, in, spec_.rule);
        // The size needs only the received count, so it skips the minimum that ComputeAndSend
        // demands.
        if (spec_.statistic == Statistic::Size) {
            SendNumber(kOutput, static_cast<float>(in.count));
        } else {
            ComputeAndSend();
        }
    }
    FinishArrival(in, spec_.rule);
}

void CArrayStatisticCtrl::ComputeAndSend() {
    if (!kept_.Holds(spec_.minimum)) return;
    const std::span<const float> x = FloatsOf(kept_.array, kept_.count, scratch_);
    SendNumber(kOutput, ComputeStatistic(spec_.statistic, x, resultIndex_));
}

QString CArrayStatisticCtrl::ResultTypeText() const {
    return resultIndex_ ? QStringLiteral("Index in the array") : QStringLiteral("Value");
}

void CArrayStatisticCtrl::SetResultTypeText(const QString& text) {
    // Any text other than "Value" selects the index.
    resultIndex_ = text != u"Value";
    if (RunFlag()) ComputeAndSend();
    SetModifiedFlag();
}

void CArrayStatisticCtrl::ExchangeResultType(tv::PropExchange& px, const QString& name) {
    // Older stored versions leave resultIndex_ as it was.
    if (LoadedVersion() < 0x10000) return;
    std::int32_t type = resultIndex_ ? 1 : 0;
    px.Exchange(name, type, 0);
    // Only a stored 1 means the index; any other number reads as the value.
    resultIndex_ = type == 1;
}

}  // namespace jov::array
