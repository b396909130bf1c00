// Functions of one input: a value on pin 1 gives a value on pin 2. Each member gives its caption, its two pins and
// its version, and handles the input; creation, persistence and the base's report are shared.
#pragma once

#include "base/component.h"

#include <cmath>

namespace jov::scalar {

struct OneInputSpec {
    const char* caption;
    PinSpec input;
    PinSpec output;
    std::uint32_t version = 0x10000;
};

class COneInputCtrl : public CJovBasicOle {
protected:
    enum Pin { kInput = 1, kOutput };

    explicit COneInputCtrl(const OneInputSpec& spec) : spec_(spec) {}

    virtual void OnInput(const tv::Arrival& in) = 0;
    // The member's own properties, after the base's; `LoadedVersion()` tells what the stream holds.
    virtual void ExchangeOwn(tv::PropExchange&) {}

    void SendResult(float value) { SendValue(kOutput, HelpString(), value); }
    void SendResult(std::int32_t value) { SendValue(kOutput, HelpString(), value, kind::kInteger); }

private:
    void OnCreate() override {
        SetNumberedCaption(QString::fromUtf8(spec_.caption));
        AddPin(spec_.input);
        AddPin(spec_.output);
        AddPropertyManagerPin();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, spec_.version);
        ExchangeOwn(px);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) OnInput(in);
        CJovBasicOle::RefreshData(in);
    }

    const OneInputSpec& spec_;
};

}  // namespace jov::scalar
