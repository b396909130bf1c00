// The frame of an intelligent sensor: a device of the network bound by its serial number and model, whose settings
// are read through the description exchange each time it comes up, shown in the properties, and written back when a
// property changes; its measured value and five identity texts go out every 20 ms. A member names its settings in
// a table (structure, offset, kind), its model codes and its pins; the frame does the rest on one worker.
//
// What a read brings is kept only when the answer is for this device; a structure missing from it leaves its
// settings as they were, and only structures that were read are written. A setting counts as applied once the
// server answered the write; a write whose answer names another device is dropped and the device read again.
#pragma once

#include "base/component.h"
#include "components/sensors/common/description.h"
#include "platform/window/worker.h"
#include "suite/clients/ostrel.h"

#include <atomic>
#include <bit>
#include <mutex>
#include <span>
#include <vector>

namespace jov::sensors {

enum class FieldKind { Code, Number, Text };

// One setting: the structure and payload offset that hold it. Structure 0 is the model's configuration structure.
struct ConfigField {
    std::uint32_t structure;
    std::size_t offset;
    FieldKind kind;
    // A test setting: read only while it is on, written while on and once more when it is switched off.
    bool test = false;
};

// A setting's value: 32 raw bits (an integer code or a float), or a text of at most 31 characters.
struct FieldValue {
    std::uint32_t bits = 0;
    QString text;
    bool operator==(const FieldValue&) const = default;
};
// A number field's value: the float's bits.
inline FieldValue NumberValue(float v) {
    return {std::bit_cast<std::uint32_t>(v), {}};
}

class CSensorFrame : public CJovBasicOle {
public:
    struct Model {
        const char* caption;  // the default caption
        // The model code a fresh component starts with: the one its SensorType shows, so it binds as that model
        // (with no code of its own it would show one model and look for devices of code 0).
        std::int32_t defaultCode;
        std::span<const ConfigField> fields;  // in the order they are compared
        std::span<const FieldValue> defaults;
        const char* valueName;  // pin 3
        const char* valueDescription;
        std::int32_t calibrationField, offsetField;  // set by pins 1 and 2
        bool typedTexts;                             // texts go out as typed values
        bool gaugeSize = false;                      // the strain gauge's borders and standard size
    };

    explicit CSensorFrame(const Model& model);

    // Binding, as the properties show it.
    QString GetDeviceSerialNum() const;
    void SetDeviceSerialNum(QString text);
    tv::VBool GetAutoFind() const { return tv::VBool(autoFind_.load()); }
    void SetAutoFind(tv::VBool on);
    std::int32_t ModelCode() const { return modelCode_; }
    void SetModelCode(std::int32_t code);

protected:
    // The configuration structure of a model code.
    virtual std::uint32_t ConfigStructure(std::int32_t code) const = 0;

    FieldValue Requested(std::size_t field) const;
    void SetRequested(std::size_t field, FieldValue value);
    std::int32_t RequestedCode(std::size_t field) const { return static_cast<std::int32_t>(Requested(field).bits); }
    float RequestedNumber(std::size_t field) const { return std::bit_cast<float>(Requested(field).bits); }
    void SetCode(std::size_t field, std::int32_t code) { SetRequested(field, {static_cast<std::uint32_t>(code), {}}); }
    void SetNumber(std::size_t field, float v) { SetRequested(field, NumberValue(v)); }

    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void OnClose() override;
    void RefreshData(const tv::Arrival& in) override;

private:
    enum Pin { kCalibrationPin = 1, kOffsetPin, kValue, kChannelName, kSerialPin, kSoftware, kHardware, kNode };
    static constexpr int kServerControlId = 1000;
    struct Texts {
        std::array<QString, 5> lines;
    };

    void Run(std::stop_token stop, tv::WindowHandle own);
    void Pass(std::stop_token stop, tv::WindowHandle own);
    void AutoFind(tv::WindowHandle own);
    std::int32_t FindDeviceChannel();
    std::int32_t FindDeviceOrdinal();
    bool Read(std::stop_token stop);
    // After a write, `sent` holds what it sent: only requested values that still equal it follow the answer.
    void Show(const DeviceDescription& d, const std::vector<FieldValue>* sent = nullptr);
    // False when the server did not answer: the frame backs off.
    bool WriteChanges(std::stop_token stop);
    void SendMeasuredValue(tv::WindowHandle own);
    void PostTexts(tv::WindowHandle own, const Texts& texts);

    const Model& model_;
    mutable std::mutex mutex_;  // the requested values and the serial text
    std::vector<FieldValue> requested_;
    QString serialText_ = QStringLiteral("0x0000000000000000");
    std::atomic<std::int32_t> modelCode_;
    std::atomic<bool> autoFind_ = false;
    std::atomic<bool> bindingChanged_ = false;
    // The worker's own.
    std::vector<FieldValue> applied_;
    AreaView view_{kDeviceAreaName};
    DeviceDescription description_;
    std::int32_t serverWord_ = -1;
    std::int64_t retryAt_ = 0, backOffMs_ = 0;  // on the clock
    bool present_ = false, needRead_ = true;
    std::uint64_t serial_ = 0;
    std::int32_t code_ = 0;
    Texts texts_;
    tv::CDOstrel server_;
    tv::Worker worker_;
};

}  // namespace jov::sensors
