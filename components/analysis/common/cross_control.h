// What the two cross spectra share on top of the family's model: two channel inputs, the on/off and record inputs, the
// on/off flag, the float-array outputs, and a persistence of the base properties alone.
#pragma once

#include "components/analysis/common/analysis_control.h"

namespace jov::analysis {

// The settings both blocks hold; each member adds its own and writes them in its order.
class CrossUnit : public AnalysisUnit {
public:
    std::int32_t first = 0;
    QString firstName;
    std::int32_t second = 0;
    QString secondName;
    std::uint8_t on = 0;
};

class CCrossCtrl : public CAnalysisCtrl {
public:
    tv::VBool GetActivate() const { return tv::VBool::FromRaw(unit_.on); }
    void SetActivate(tv::VBool v) { StoreSwitch(unit_.on, v); }

protected:
    enum Pin { kFirstPin = 1, kSecondPin, kOnOffPin, kRecordPin };

    // `firstParameter` and `secondParameter` take the channel positions.
    CCrossCtrl(const AnalysisKind& kind, CrossUnit& unit, std::int32_t firstParameter, std::int32_t secondParameter)
        : CAnalysisCtrl(kind, unit, kRecordPin), unit_(unit), parameters_{firstParameter, secondParameter} {}

    // Pins 1 to 4: the two channels, the switch and the record input.
    void AddInputs(const char* firstDescription, const char* secondDescription, const char* switchDescription) {
        AddPin(IntegerInput(kFirstPin, jov::PinType::IN_POLYSIGNAL, "Канал 1", firstDescription, 0.2f));
        AddPin(IntegerInput(kSecondPin, jov::PinType::IN_POLYSIGNAL, "Канал 2", secondDescription, 0.4f));
        AddPin(IntegerInput(kOnOffPin, jov::PinType::IN_BOOL, "Вкл\\Выкл", switchDescription, 0.6f, true));
        AddPin(IntegerInput(kRecordPin, jov::PinType::IN_BOOL, "Запись", "Запись в файл", 0.8f, true));
    }

    bool SwitchedOn() const { return unit_.on != 0; }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kFirstPin:
                ChannelInput(in, unit_.first, &unit_.firstName, parameters_[0]);
                break;
            case kSecondPin:
                ChannelInput(in, unit_.second, &unit_.secondName, parameters_[1]);
                break;
            case kOnOffPin:
                unit_.on = Nonzero(in) ? 1 : 0;
                Switch(unit_.on);
                break;
            default:
                break;
        }
        CAnalysisCtrl::RefreshData(in);
    }

private:
    CrossUnit& unit_;
    std::int32_t parameters_[2];
};

}  // namespace jov::analysis
