// What every generator component shares: the head of its unit parameter block (generator number, address and the
// flag that says the address must be written again), the life cycle around the generator unit (run start with the
// full write, the announcement of the generator's channel on pin 1, the generator-number menu, service mode), the
// property setters and inputs of its parameters, and remote mode, in which it hands every parameter to the
// superposition instead of writing its own unit. A generator adds its pins, its kind row and its persisted names.
#pragma once

#include "base/component.h"
#include "components/channels/common/unit_client.h"
#include "components/generators/common/generator_kinds.h"

#include <optional>
#include <vector>

namespace jov::generators {

// The name the generator unit program is started by.
inline constexpr const char* kUnitName = "Generator";

// Unit indices that all generators share.
namespace index {
inline constexpr std::int32_t kKind = 0;
inline constexpr std::int32_t kAddress = 125;
inline constexpr std::int32_t kNumber = 126;
inline constexpr std::int32_t kOutputOff = 127;
inline constexpr std::int32_t kKindOff = 128;
inline constexpr std::int32_t kOutputOn = 255;
inline constexpr std::int32_t kKindOn = 256;
}  // namespace index

// The generator address: number + serial × 65536 + device type × 256 + 100 when serial and type are both above 0,
// else 0, in 32-bit arithmetic.
std::int32_t GeneratorAddress(std::int32_t number, std::int32_t serial, std::int32_t deviceType);

// The device type names of the `DeviceType` property, and back; an empty text or nullopt for anything else.
QString DeviceTypeName(std::int32_t code);
std::optional<std::int32_t> DeviceTypeCode(const QString& name);

// The generator-number menu, at the pointer: one item for each generator output the host counts, the current number
// ticked (the last item when it lies beyond). The number chosen, if any.
std::optional<std::int32_t> PickGeneratorNumber(CJovBasicOle& control, std::int32_t current);

// The name of the output the generator unit plays on ("Generator n"), read from the unit's next result block; none
// when the block is not that answer.
std::optional<QString> ReadAnnouncedOutput(jov::channels::CUnit& unit);

// The unit client followed by the head of the generator layout.
class GeneratorBlock : public jov::channels::CUnit {
public:
    bool addressChanged = true;
    std::int32_t number = 0;
    std::int32_t address = 0;

    // The address step, when the flag is set: (125, address) with an address, else (126, number).
    void AddressStep();
    // The address step, then the flag is cleared.
    void WriteAddress();
    void Write(std::int32_t index, double value);
    // (256, 0) then (255, 0) when on, else (128, 0) then (127, 0).
    void WriteOnOff(bool on);
};

class CGeneratorCtrl : public CJovBasicOle {
public:
    // Pin 1 of every generator.
    static constexpr std::int32_t kChannelPin = 1;
    // An input pin and the parameter it sets; kOnFlag for the on flag.
    static constexpr int kOnFlag = -1;
    struct InputBinding {
        std::int32_t pin;
        int parameter;
    };

    tv::VBool GetActivate() const { return tv::VBool(on_ != 0); }
    void SetActivate(tv::VBool on);
    std::int32_t GetNumber() const { return block_.number; }
    void SetNumber(std::int32_t number);
    QString GetDeviceType() const { return DeviceTypeName(deviceType_); }
    void SetDeviceType(QString name);
    std::int32_t GetSerialNumber() const { return serial_; }
    void SetSerialNumber(std::int32_t serial);

    std::int32_t OnChangeGenParam(std::int32_t code, float value, QString text) override;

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

protected:
    // `parameters`: how many parameters the generator keeps; `clearsAddressFlag`: whether its full write clears the
    // address-changed flag.
    CGeneratorCtrl(std::size_t parameters, std::span<const InputBinding> inputs, bool clearsAddressFlag);

    // The kind the parameters belong to now.
    virtual const GeneratorKind& Kind() const = 0;
    // The kinds whose superposition inputs code 100 looks for on the links of pin 1.
    virtual std::vector<const GeneratorKind*> RemoteKinds() const { return {&Kind()}; }
    // Remote codes other than 100.
    virtual void OnRemoteCode(std::int32_t /*code*/, float /*value*/) {}
    // The full write: address step, kind, parameters in order, the on/off pair.
    virtual void WriteAll();

    // Creation: caption, pin 1, then the generator's pins; FinishCreate adds the property-manager pin, names the unit
    // and sets the load order.
    void BeginCreate(const QString& caption, const QString& channelDescription,
                     std::int32_t channelKind = jov::kind::kLabelledText);
    void FinishCreate();

    // A float parameter's setter: acts beyond the tolerance; always marks the control modified.
    void SetFloatParameter(int parameter, float value);
    float Parameter(int parameter) const { return values_[static_cast<std::size_t>(parameter)]; }
    float& ParameterRef(int parameter) { return values_[static_cast<std::size_t>(parameter)]; }
    void WriteParameter(int parameter);
    std::int32_t& OnFlag() { return on_; }
    bool Remote() const { return remote_ != 0; }
    // Event 151 to the superposition that holds the generator in remote mode.
    void SendRemote(std::int32_t code, float value, const QString& text = {}) {
        FireChangeGenParam(remotePeer_, code, value, text);
    }
    // An input on the left edge, `y` a fraction of the height.
    void AddInput(std::int32_t pin, const char* name, const char* description, float y, PinType type, std::int32_t kind,
                  bool flagA = false);
    // The generator number and the device's serial number, as they are stored.
    void ExchangeNumberAndSerial(tv::PropExchange& px);
    GeneratorBlock& Block() { return block_; }
    // The guard of SetSignal and DeleteSignal: running, not remote, with a live unit.
    bool CanDriveUnit() const { return RunFlag() && remote_ == 0 && block_.Writable(); }
    // SetSignal's tail and DeleteSignal.
    void StartSignal();
    void StopSignal();
    // Event 151 to a peer.
    void FireChangeGenParam(tv::WindowHandle target, std::int32_t code, float value, const QString& text = {});
    // What code 100 reports to a superposition input of `kind`: every parameter, then the on flag.
    virtual void SendParametersTo(tv::WindowHandle peer, const GeneratorKind& kind);

    void SetRunMode(bool run) override;
    void RefreshData(const tv::Arrival& in) override;
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    void OnTimer(std::uint32_t id) override;

private:
    static constexpr std::uint32_t kRetryTimer = 1;

    void ReadResult();
    void Announce();
    bool FindChannelIdByName(const QString& name, std::int32_t& id) const;
    void ShowGeneratorMenu();
    void OnGeneratorMenuCommand(std::int32_t number);
    void UpdateAddress();

    GeneratorBlock block_;
    std::vector<float> values_;
    std::span<const InputBinding> inputs_;
    bool clearsAddressFlag_;
    std::int32_t on_ = 0;
    QString channelName_;
    std::int32_t deviceType_ = 0;
    std::int32_t serial_ = 0;
    std::int32_t remote_ = 0;
    tv::WindowHandle remotePeer_ = 0;
};

}  // namespace jov::generators
