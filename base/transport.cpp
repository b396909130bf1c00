// Values between components: the senders, the base receivers, the stores of last values, run and report mode and the
// resend protocol. A send walks the link ends of one pin and calls each live peer's receiver directly.
#include "base/jov_basic_ole.h"

#include "platform/window/post.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>

using namespace jov;

// Sends one array to each live end linked to the pin. The host's report goes out before the peers
// are called, and only for float arrays; other array kinds reach the peers unreported.
void CJovBasicOle::SendArray(std::int32_t pin, const QString& label, const tv::ArrayView& array, std::int32_t count,
                             std::int32_t valueKind) {
    // The cut comes first, so that the report and the peers see the same count. There is no lower
    // bound here: zero is passed on as it is.
    count = std::min(count, kArrayCapacity);
    if (reporting_ && valueKind == kind::kFloatArray) ReportArray(pin, count, array);
    const tv::WindowHandle own = ownWindow_;
    DeliverToEnds(pin, [&](tv::ValueReceiver& r, std::int32_t peerPin) {
        r.RefreshData2(tv::ArrayArrival{own, peerPin, label, array, count, valueKind});
    });
}

// The peers get the caller's pointer, not a copy, so the value must outlive the whole send. A null
// is left out of the report but still reaches the peers.
void CJovBasicOle::SendTypedValue(std::int32_t pin, const QString& label, const tv::TypedValue* value) {
    if (reporting_) ReportTyped(pin, value);
    const tv::WindowHandle own = ownWindow_;
    DeliverToEnds(pin, [&](tv::ValueReceiver& r, std::int32_t peerPin) {
        r.RefreshDataU(tv::TypedArrival{own, peerPin, label, value});
    });
}

// Unlike the other senders here, a double is not reported to the host, even in report mode.
void CJovBasicOle::SendDouble(std::int32_t pin, const QString& label, std::int32_t valueKind, double value) {
    const tv::WindowHandle own = ownWindow_;
    DeliverToEnds(pin, [&](tv::ValueReceiver& r, std::int32_t peerPin) {
        r.RefreshData5(tv::DoubleArrival{own, peerPin, label, value, valueKind});
    });
}

// Always sends on pin 2, with the help string as label. The value lives on this stack frame, which
// is enough because the peers are called before the send returns.
void CJovBasicOle::SendTypedString(const QString& text) {
    const tv::TypedValue value = tv::TypedValue::FromText(text);
    SendTypedValue(2, helpString_, &value);
}

// An exception that escapes a receiver is a fault in the receiving component's code, which the user can neither cause
// nor mend: it stays a developer's warning, not the event log's, and the send goes on to the other ends.
void CJovBasicOle::ReportReceiverFailure(std::int32_t peerPin) {
    qWarning("Talvane: a receiver failed on pin %d", static_cast<int>(peerPin));
}

// --- reports to the host ----------------------------------------------------------------------------------------

void CJovBasicOle::Report(std::int32_t pin, std::int32_t value, std::int32_t valueKind, const QString& text) {
    // The value's meaning depends on its kind. An integer goes out as it is; a float travels as
    // its bit pattern, so 1065353216 (0x3F800000) is reported as 1.0. Text is taken from the last
    // argument and left out when empty; any other kind is not reported.
    if (valueKind == kind::kInteger)
        tv::Fire(*this, event::kPinValueInt, HostWindow(), pin, value);
    else if (kind::IsFloat(valueKind))
        FireFloatValue(std::bit_cast<float>(value), hostWindow_, pin);
    else if ((valueKind == kind::kText || valueKind == kind::kLabelledText) && !text.isEmpty())
        FireTextValue(hostWindow_, pin, text);
}

// Does not limit the count itself: both callers cut it to kArrayCapacity first, and a new caller
// must do the same.
void CJovBasicOle::ReportArray(std::int32_t pin, std::int32_t count, const tv::ArrayView& array) {
    tv::Fire(*this, event::kPinValueArray, HostWindow(), pin, count, array);
}

void CJovBasicOle::ReportTyped(std::int32_t pin, const tv::TypedValue* value) {
    // Only text is reported from typed values; null and other kinds are dropped silently. Unlike
    // Report, this does not test for an empty text.
    if (value == nullptr || value->kind != kind::kText) return;
    if (const QString* text = value->Text()) FireTextValue(hostWindow_, pin, *text);
}

void CJovBasicOle::FireFloatValue(float value, tv::WindowHandle hostWindow, std::int32_t pin) {
    tv::Fire(*this, event::kPinValueFloat, static_cast<std::int32_t>(hostWindow), pin, value);
}

void CJovBasicOle::FireTextValue(tv::WindowHandle hostWindow, std::int32_t pin, const QString& text) {
    tv::Fire(*this, event::kPinValueText, static_cast<std::int32_t>(hostWindow), pin, text);
}

// --- receivers --------------------------------------------------------------------------------------------------

void CJovBasicOle::RefreshData2(const tv::ArrayArrival& in) {
    // An arrival need not have come through SendArray, so its count is cut again here. Only the
    // reported count changes; the arrival keeps its own.
    if (reporting_ && in.kind == kind::kFloatArray) ReportArray(in.pin, std::min(in.count, kArrayCapacity), in.array);
}

// The base neither stores nor reports an arriving double.
void CJovBasicOle::RefreshData5(const tv::DoubleArrival&) {}

void CJovBasicOle::RefreshDataU(const tv::TypedArrival& in) {
    if (reporting_) ReportTyped(in.pin, in.value);
}

std::int32_t CJovBasicOle::DispRefreshData(std::int32_t sender, std::int32_t pin, QString text, std::int32_t value,
                                           std::int32_t valueKind) {
    // The cast to unsigned keeps all 32 bits, so a float's bit pattern or a negative integer
    // survives: -1 becomes 0xFFFFFFFF.
    RefreshData(
        tv::Arrival{static_cast<tv::WindowHandle>(sender), pin, text, static_cast<std::uint32_t>(value), valueKind});
    return 0;
}

std::int32_t CJovBasicOle::DispRefreshData2(std::int32_t sender, std::int32_t pin, QString text, tv::ArrayView array,
                                            std::int32_t count, std::int32_t valueKind) {
    RefreshData2(tv::ArrayArrival{static_cast<tv::WindowHandle>(sender), pin, text, array, count, valueKind});
    return 0;
}

std::int32_t CJovBasicOle::DispRefreshData5(std::int32_t sender, std::int32_t pin, QString text, double value,
                                            std::int32_t valueKind) {
    RefreshData5(tv::DoubleArrival{static_cast<tv::WindowHandle>(sender), pin, text, value, valueKind});
    return 0;
}

std::int32_t CJovBasicOle::DispRefreshDataU(std::int32_t sender, std::int32_t pin, QString text, tv::TypedValue value) {
    // The arrival points at this call's own parameter, which dies on return; a receiver that keeps
    // the value must copy it.
    RefreshDataU(tv::TypedArrival{static_cast<tv::WindowHandle>(sender), pin, text, &value});
    return 0;
}

std::int32_t CJovBasicOle::DispGetUncertainData(std::int32_t requester, std::int32_t requesterPin,
                                                std::int32_t outputPin) {
    GetUncertainData(static_cast<tv::WindowHandle>(requester), requesterPin, outputPin);
    return 0;
}

// Accepts the change and ignores it; the base has no parameters to update here.
std::int32_t CJovBasicOle::OnChangeGenParam(std::int32_t, float, QString) {
    return 0;
}

// --- last values ------------------------------------------------------------------------------------------------

namespace {

// Most components record their own label with every value; sharing it already, the pin need not touch counts.
void AssignLabel(PinRecord& pin, const QString& label) {
    if (!pin.label.isSharedWith(label)) pin.label = label;
}

}  // namespace

// Does nothing when PinAt finds no pin. GetUncertainData does not answer from lastDouble; it reads
// only the integer, the float and the text.
void CJovBasicOle::StorePinDouble(std::uint32_t index, const QString& label, double value) {
    if (PinRecord* pin = PinAt(index)) {
        pin->lastDouble = value;
        AssignLabel(*pin, label);
        // From here on PostRunFromScada no longer asks for this pin's value.
        pin->hasValue = true;
    }
}

void CJovBasicOle::StorePinInt(std::uint32_t index, std::int32_t value, const QString& label) {
    if (PinRecord* pin = PinAt(index)) {
        pin->lastInt = value;
        AssignLabel(*pin, label);
        pin->hasValue = true;
    }
}

void CJovBasicOle::StorePinTexts(std::uint32_t index, const QString& text, const QString& label) {
    if (PinRecord* pin = PinAt(index)) {
        pin->lastText = text;
        pin->label = label;
        pin->hasValue = true;
    }
}

// --- run mode and resends ---------------------------------------------------------------------------------------

void CJovBasicOle::SetRunMode(bool run) {
    for (PinRecord& pin : pins_) {
        // Outputs keep their last values across a mode change, so that they can still answer a
        // resend request.
        if (!pin.IsInput()) continue;
        pin.lastFloat = 0;
        pin.lastDouble = 0;
        pin.lastInt = 0;
        pin.label.clear();
        // The last text is not cleared, but without this flag GetUncertainData does not send it.
        // The cleared flag also lets PostRunFromScada ask for the input again.
        pin.hasValue = false;
    }
    running_ = run;
    if (operatorInstance_) {
        if (!run)
            ShowWindow(true);
        else if (visibleAtRunTime_ == 0)
            ShowWindow(false);
    }
}

void CJovBasicOle::ShowForRunMode(bool run) {
    // Only the low 16 bits count: 1 or 0xFFFF leaves the window alone in both modes, while 0x10000
    // is treated as zero.
    if ((visibleAtRunTime_ & 0xFFFF) != 0) return;
    if (!run) {
        ShowWindow(true);
    } else {
        ShowWindow(false);
        tv::PostMessage(hostWindow_, message::kCaptionChanged, ownWindow_, 0);
    }
}

void CJovBasicOle::PostRunFromScada(std::int32_t) {
    // Asks the peers for the values that connected inputs still lack. The loops go by index
    // because a resend can change both lists while they are walked, which would invalidate
    // iterators.
    for (std::size_t p = 0; p < pins_.size(); ++p) {
        const PinRecord& pin = pins_[p];
        if (!pin.IsInput() || !pin.connected || pin.hasValue) continue;
        if (pin.type == PinType::OUT_MANAGE || pin.type == PinType::IN_MANAGE) continue;
        // Copied before the first request, since the pin reference may dangle once a resend has
        // rebuilt the pins.
        const std::int32_t number = pin.number;
        for (std::size_t i = 0; i < links_.size(); ++i) {
            if (links_[i].ownPin == number && links_[i].IsLive()) RequestResend(number, i);
            if (p >= pins_.size()) return;  // a resend rebuilt the pins
        }
    }
}

void CJovBasicOle::RequestResend(std::int32_t ownPin, std::size_t linkIndex) {
    if (linkIndex >= links_.size()) return;
    // A copy, because the call below may change the link list and leave a reference dangling.
    const LinkRecord end = links_[linkIndex];
    if (end.receiver == nullptr || !end.IsLive()) return;
    // Declared outside the try block so that it is held for the whole call. When it refuses, the
    // request is dropped without a warning.
    tv::SendScope scope;
    if (!scope.Allowed()) return;
    try {
        // The peer is told who asks and for which input, then which of its own outputs is wanted.
        end.receiver->GetUncertainData(Handle(), ownPin, end.peerPin);
    } catch (...) {
        // A fault in the peer's code, as for a receiver's (ReportReceiverFailure).
        qWarning("Talvane: a resend request failed on pin %d", static_cast<int>(ownPin));
    }
}

// Takes a position in the pin list, not a pin number. Unlike PostRunFromScada, it asks even when
// the pin already has a value, but only in run mode.
void CJovBasicOle::RequestPinRefresh(std::size_t pinIndex) {
    if (!running_ || pinIndex >= pins_.size()) return;
    const std::int32_t number = pins_[pinIndex].number;
    for (std::size_t i = 0; i < links_.size(); ++i)
        if (links_[i].ownPin == number && links_[i].IsLive()) RequestResend(number, i);
}

// The base ignores who asked: it repeats the output's last value as an ordinary send, so the other
// ends linked to that output receive it again too.
void CJovBasicOle::GetUncertainData(tv::WindowHandle, std::int32_t, std::int32_t outputPin) {
    for (std::size_t i = 0; i < pins_.size(); ++i) {
        const PinRecord& pin = pins_[i];
        // An output that has sent nothing yet gives no answer. The search goes on after a match,
        // so pins that share a number would each answer.
        if (pin.number != outputPin || !pin.hasValue) continue;
        // The send may rebuild the pins: it gets copies of what it needs, not the record.
        const std::int32_t number = pin.number;
        if (pin.kind == kind::kInteger) {
            const QString label = pin.label;
            SendValue(number, label, pin.lastInt, kind::kInteger);
        } else if (pin.kind == kind::kFloat) {
            const QString label = pin.label;
            // Sent as raw bits, the form Report decodes: 0.5 travels as 1056964608 (0x3F000000).
            SendValue(number, label, std::bit_cast<std::int32_t>(pin.lastFloat), kind::kFloat);
        } else if (pin.kind == kind::kText) {
            const QString text = pin.lastText;
            // For plain text, the text itself takes the label's place and the number is an unused
            // 0.
            SendValue(number, text, 0, kind::kText);
        }
    }
}
