// What every component that drives a generator output through a generator unit of its own shares: the head of the
// unit's parameter block (the output's number, the device by type and serial number, the address made of them and the
// flag that says it must be written again), the properties that choose the device, the generator-number menu,
// service mode, the unit's announcement of the output it plays, and remote mode, in which a superposition linked to
// pin 1 takes the parameters instead of the component's own unit.
#pragma once

#include "components/channels/common/unit_front.h"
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

// The remote codes (event 151) that switch remote mode (1.0 on, 0.0 off) and pick a sine generator's slot (1.0 the
// first sine, anything else the second).
inline constexpr std::int32_t kRemoteMode = 100;
inline constexpr std::int32_t kSineSlot = 101;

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

// A stored flag as a boolean property answers it: as it is, so that a 1 reads as 1 and the -1 that a pin or SetSignal
// brought as -1. A nonzero value beyond 16 bits reads as true.
tv::VBool StoredFlag(double flag);

// The unit client followed by the head of the generator layout.
class GeneratorBlock : public jov::channels::CUnit {
public:
    bool addressChanged = true;
    std::int32_t number = 0;
    std::int32_t deviceType = 0;
    std::int32_t serial = 0;
    std::int32_t address = 0;

    // The address made again of number, serial and device type; a change sets the flag.
    void UpdateAddress();
    // (125, address) with an address, else (126, number).
    void WriteNumberOrAddress();
    // That write, when the flag is set.
    void AddressStep();
    // The address step, then the flag is cleared.
    void WriteAddress();
    void Write(std::int32_t index, double value);
    // (256, 0) then (255, 0) when on, else (128, 0) then (127, 0).
    void WriteOnOff(bool on);
};

class CGeneratorUnitCtrl : public jov::channels::CUnitFrontCtrl {
public:
    // Pin 1 of every generator.
    static constexpr std::int32_t kChannelPin = 1;

    std::int32_t GetNumber() const { return block_.number; }
    QString GetDeviceType() const { return DeviceTypeName(block_.deviceType); }
    // A name of no device type keeps the type set.
    void SetDeviceType(QString name);
    std::int32_t GetSerialNumber() const { return block_.serial; }
    void SetSerialNumber(std::int32_t serial);

    // Code 100 switches remote mode; on, every superposition input linked to pin 1 that takes one of RemoteKinds()
    // hears the parameters. Other codes go to OnRemoteCode.
    std::int32_t OnChangeGenParam(std::int32_t code, float value, QString text) override;

    // `Number` at `numberId` with the component's setter, then `DeviceType` and `SerialNumber`: the last members of
    // every generator.
    template <class T, class S>
    static void DescribeDevice(tv::Members<T>& m, tv::DispId numberId, S setNumber) {
        using G = CGeneratorUnitCtrl;
        m.Property(numberId, "Number", "Номер генератора устройства, от 0", &G::GetNumber, setNumber);
        m.Property(numberId + 1, "DeviceType", "Тип устройства с генератором", &G::GetDeviceType, &G::SetDeviceType);
        m.Property(numberId + 2, "SerialNumber", "Серийный номер устройства с генератором", &G::GetSerialNumber,
                   &G::SetSerialNumber);
    }

protected:
    CGeneratorUnitCtrl() { EnableConnectToServer(); }

    // The kinds whose superposition inputs code 100 looks for on the links of pin 1; none for a component that is
    // never handed over.
    virtual std::vector<const GeneratorKind*> RemoteKinds() const { return {}; }
    // What code 100 reports to a superposition input of `kind`.
    virtual void SendParametersTo(tv::WindowHandle /*peer*/, const GeneratorKind& /*kind*/) {}
    // Remote codes other than 100.
    virtual void OnRemoteCode(std::int32_t /*code*/, float /*value*/) {}
    // The output the unit announced, outside remote mode: by default sent on pin 1 at once, with the unit control's
    // id beside it.
    virtual void OnAnnounced(const QString& name);

    // At creation: the unit named and parented, and the load order.
    void SetUpUnit();
    GeneratorBlock& Block() { return block_; }
    const GeneratorBlock& Block() const { return block_; }
    bool Remote() const { return remote_ != 0; }
    // Event 151 to a peer.
    void FireChangeGenParam(tv::WindowHandle target, std::int32_t code, float value, const QString& text = {});
    // Event 151 to the superposition that holds the generator in remote mode.
    void SendRemote(std::int32_t code, float value, const QString& text = {}) {
        FireChangeGenParam(remotePeer_, code, value, text);
    }

    jov::channels::CUnit& Unit() override { return block_; }
    void OnUnitResult() override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;

private:
    GeneratorBlock block_;
    std::int32_t remote_ = 0;
    tv::WindowHandle remotePeer_ = 0;
};

}  // namespace jov::generators
