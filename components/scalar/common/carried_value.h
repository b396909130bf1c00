// Carriers of any value kind (multiplexer, demultiplexer, flip-flop, key, variable): the value last received,
// whichever receiver brought it, and its one forwarding by kind.
#pragma once

#include "components/scalar/common/pin_rebuild.h"

#include <utility>

namespace jov::scalar {

// The receiver a value came by, and so the sender it leaves by.
enum class Channel { None, Value, Array, Double, Typed };

inline bool IsIntegerKind(std::int32_t k) {
    return k == kind::kInteger || k == kind::kLabelledText || (k >= 10 && k <= 12);
}
inline bool IsDoubleKind(std::int32_t k) {
    return k >= kind::kDouble && k <= 16;
}

// A value as it arrived. What it keeps owns its data beyond the sender's call: an array is a shared view, a typed
// value a deep copy.
struct CarriedValue {
    Channel channel = Channel::None;
    std::int32_t kind = 0;
    std::uint32_t bits = 0;
    double number = 0;
    tv::ArrayView array;
    std::int32_t count = 0;
    tv::TypedValue typed;
    QString label;

    static CarriedValue Of(const tv::Arrival& in) {
        return {.channel = Channel::Value, .kind = in.kind, .bits = in.bits, .label = in.label};
    }
    // An array keeps the kind it came with, so that a text array stays one.
    static CarriedValue Of(const tv::ArrayArrival& in) {
        return {.channel = Channel::Array, .kind = in.kind, .array = in.array, .count = in.count, .label = in.label};
    }
    static CarriedValue Of(const tv::DoubleArrival& in) {
        return {.channel = Channel::Double, .kind = in.kind, .number = in.value, .label = in.label};
    }
    static CarriedValue Of(const tv::TypedArrival& in) {
        CarriedValue v{.channel = Channel::Typed, .label = in.label};
        if (in.value != nullptr) {
            v.typed = in.value->DeepCopy();
            v.kind = in.value->kind;
        }
        return v;
    }
    static CarriedValue Integer(std::int32_t value, std::int32_t k = kind::kInteger) {
        return {.channel = Channel::Value, .kind = k, .bits = static_cast<std::uint32_t>(value)};
    }
    static CarriedValue Float(float value, std::int32_t k = kind::kFloat) {
        return {.channel = Channel::Value, .kind = k, .bits = std::bit_cast<std::uint32_t>(value)};
    }
    static CarriedValue Double(double value, std::int32_t k = kind::kDouble) {
        return {.channel = Channel::Double, .kind = k, .number = value};
    }
    static CarriedValue Text(QString text, QString label) {
        CarriedValue v{.channel = Channel::Typed, .kind = kind::kText, .label = std::move(label)};
        v.typed = tv::TypedValue::FromText(std::move(text));
        return v;
    }

    bool IsTypedText() const { return channel == Channel::Typed && kind == kind::kText && typed.Text() != nullptr; }
    // Integer, float, double and text kinds; arrays and typed records are not "known" values of a pin.
    bool IsKnownScalar() const {
        switch (channel) {
            case Channel::Value:
                return IsIntegerKind(kind) || kind::IsFloat(kind) || kind == kind::kText;
            case Channel::Double:
                return IsDoubleKind(kind);
            case Channel::Typed:
                return IsTypedText();
            default:
                return false;
        }
    }
};

// How a carrier passes a value on.
enum class Pass {
    Own,         // with the carrier's label (a kind-5 value: the received label followed by it), recorded on the pin
    AsReceived,  // with the received label and kind, recorded nowhere, any scalar kind
};

class CCarrierCtrl : public CJovBasicOle {
protected:
    // Records a value as the last one of the pin at `index`, by its kind; arrays and unknown kinds are not recorded.
    void Record(std::uint32_t index, const CarriedValue& v, const QString& label) {
        switch (v.channel) {
            case Channel::Value:
                if (IsIntegerKind(v.kind)) StorePinInt(index, static_cast<std::int32_t>(v.bits), label);
                if (kind::IsFloat(v.kind)) StorePinFloat(index, label, std::bit_cast<float>(v.bits));
                if (v.kind == kind::kText) StorePinTexts(index, v.label, label);
                return;
            case Channel::Double:
                if (IsDoubleKind(v.kind)) StorePinDouble(index, label, v.number);
                return;
            case Channel::Typed:
                if (v.IsTypedText()) StorePinTexts(index, *v.typed.Text(), label);
                return;
            default:
                return;
        }
    }

    // Sends `v` on `pin` by the sender of its channel.
    void Forward(std::int32_t pin, const CarriedValue& v, Pass pass) {
        const bool own = pass == Pass::Own;
        const QString& label = own ? HelpString() : v.label;
        switch (v.channel) {
            case Channel::Value:
                if (own && v.kind == kind::kText) {
                    // A text that came as a label goes on as a typed text, as receivers of texts expect.
                    const CarriedValue text = CarriedValue::Text(v.label, v.label);
                    Record(pin - 1, text, label);
                    SendTypedValue(pin, label, &text.typed);
                    return;
                }
                if (own && !v.IsKnownScalar()) return;
                if (own) Record(pin - 1, v, label);
                if (own && v.kind == kind::kLabelledText)
                    SendValue(pin, v.label + HelpString(), static_cast<std::int32_t>(v.bits), v.kind);
                else
                    SendValue(pin, label, static_cast<std::int32_t>(v.bits), v.kind);
                return;
            case Channel::Array:
                SendArray(pin, label, v.array, v.count, v.kind);
                return;
            case Channel::Double:
                if (!IsDoubleKind(v.kind)) return;
                if (own) Record(pin - 1, v, label);
                SendDouble(pin, label, v.kind, v.number);
                return;
            case Channel::Typed:
                if (own) Record(pin - 1, v, label);
                SendTypedValue(pin, label, &v.typed);
                return;
            case Channel::None:
                return;
        }
    }
};

}  // namespace jov::scalar
