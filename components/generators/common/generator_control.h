// What every generator component with a parameter row shares: its parameters and their defaults, the life cycle
// around the generator unit (run start with the full write, the announcement of the generator's channel on pin 1,
// service mode), the property setters and inputs of its parameters, their members, the persisted on flag, and
// remote mode, in which it hands every parameter to the superposition instead of writing its own unit. A generator
// adds its pins, its kind row and its persisted names.
#pragma once

#include "components/generators/common/generator_unit.h"

#include <initializer_list>
#include <vector>

namespace jov::generators {

class CGeneratorCtrl : public CGeneratorUnitCtrl {
public:
    // An input pin and the parameter it sets; kOnFlag for the on flag.
    static constexpr int kOnFlag = -1;
    struct InputBinding {
        std::int32_t pin;
        int parameter;
    };

    tv::VBool GetActivate() const { return StoredFlag(on_); }
    void SetActivate(tv::VBool on);
    void SetNumber(std::int32_t number);

    // A float parameter as a property; the setter acts beyond the tolerance of SetFloatParameter.
    template <int P>
    float GetParameter() const {
        return Parameter(P);
    }
    template <int P>
    void SetParameter(float value) {
        SetFloatParameter(P, value);
    }
    // Off, writing (127, 0) alone, under the guard of SetSignal.
    void DeleteSignal() {
        if (CanDriveUnit()) StopSignal();
    }

    // AboutBox, then `SetSignal` (1) with what it sets, then `DeleteSignal` (2): the first members of every generator.
    template <class T, class M>
    static void DescribeSignal(tv::Members<T>& m, const char* setSignal, M method,
                               const char* deleteSignal = "Выключить сигнал") {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Method(1, "SetSignal", setSignal, method);
        m.Method(2, "DeleteSignal", deleteSignal, &CGeneratorCtrl::DeleteSignal);
    }
    // Parameter P as a float property.
    template <int P, class T>
    static void DescribeParameter(tv::Members<T>& m, tv::DispId id, const char* name, const char* description) {
        m.Property(id, name, description, &CGeneratorCtrl::GetParameter<P>, &CGeneratorCtrl::SetParameter<P>);
    }
    template <class T>
    static void DescribeActivate(tv::Members<T>& m, tv::DispId id) {
        m.Property(id, "Activate", "Включение генератора", &CGeneratorCtrl::GetActivate, &CGeneratorCtrl::SetActivate);
    }
    // `Number`, `DeviceType` and `SerialNumber` from `numberId` on.
    using CGeneratorUnitCtrl::DescribeDevice;
    template <class T>
    static void DescribeDevice(tv::Members<T>& m, tv::DispId numberId) {
        CGeneratorUnitCtrl::DescribeDevice(m, numberId, &CGeneratorCtrl::SetNumber);
    }

protected:
    // `defaults`: the parameters the generator keeps, in its field order; `clearsAddressFlag`: whether its full write
    // clears the address-changed flag.
    CGeneratorCtrl(std::initializer_list<float> defaults, std::span<const InputBinding> inputs, bool clearsAddressFlag);

    // The kind the parameters belong to now.
    virtual const GeneratorKind& Kind() const = 0;
    std::vector<const GeneratorKind*> RemoteKinds() const override { return {&Kind()}; }
    // The full write: address step, kind, parameters in order, the on/off pair.
    virtual void WriteAll();

    // Creation: caption, pin 1, then the generator's pins; FinishCreate adds the property-manager pin and sets up
    // the unit.
    void BeginCreate(const QString& caption, const QString& channelDescription,
                     std::int32_t channelKind = jov::kind::kLabelledText);
    void FinishCreate();

    // A float parameter's setter: acts beyond the tolerance; always marks the control modified.
    void SetFloatParameter(int parameter, float value);
    float Parameter(int parameter) const { return values_[static_cast<std::size_t>(parameter)]; }
    float& ParameterRef(int parameter) { return values_[static_cast<std::size_t>(parameter)]; }
    void WriteParameter(int parameter);
    std::int32_t& OnFlag() { return on_; }
    // An input on the left edge, `y` a fraction of the height.
    void AddInput(std::int32_t pin, const char* name, const char* description, float y, PinType type, std::int32_t kind,
                  bool flagA = false);
    // The on flag as it is stored, with what it takes where nothing was stored.
    void ExchangeOnFlag(tv::PropExchange& px, bool fallback);
    // A flag parameter, stored as a boolean and kept as 1 or 0.
    void ExchangeFlag(tv::PropExchange& px, const QString& name, int parameter, bool fallback);
    // The generator number and the device's serial number, as they are stored.
    void ExchangeNumberAndSerial(tv::PropExchange& px);
    // The guard of SetSignal and DeleteSignal: running, not remote, with a live unit.
    bool CanDriveUnit() const { return RunFlag() && !Remote() && Block().Writable(); }
    // SetSignal: under its guard, the parameters in field order, then the full write with the output on.
    void StartSignal(std::initializer_list<float> values);
    void StopSignal();
    // What code 100 reports to a superposition input of `kind`: every parameter, then the on flag.
    void SendParametersTo(tv::WindowHandle peer, const GeneratorKind& kind) override;

    void SetRunMode(bool run) override;
    void RefreshData(const tv::Arrival& in) override;
    void OnTimer(std::uint32_t id) override;
    // Announced outputs are looked up in the channel list the host pushed, until they appear there.
    void OnAnnounced(const QString& name) override;

private:
    static constexpr std::uint32_t kRetryTimer = 1;

    bool FindChannelIdByName(const QString& name, std::int32_t& id) const;

    std::vector<float> values_;
    std::span<const InputBinding> inputs_;
    bool clearsAddressFlag_;
    std::int32_t on_ = 0;
    QString channelName_;
};

}  // namespace jov::generators
