// The meters that run a unit program of their own (phase meter, resistance and thermocouple thermometers, selective
// voltmeter, frequency meter): one control that turns its inputs and settings into numbered unit parameters, starts
// and stops the unit with the scheme and forwards the unit's single reading to its output. A row of MeterSpec tells
// each meter: its pins, its fields with their unit indices and stored names, and where its behaviour differs. Each
// library adds only its dispatch properties.
#pragma once

#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/unit_client.h"
#include "components/meters/common/meter_pins.h"

#include <array>
#include <span>

namespace jov::meters {

// The fields a meter may keep. Each meter uses some of them.
enum Field : int {
    kChannel1,  // the first (measuring) channel's position in the host's list
    kName1,     // its name
    kChannel2,  // the second channel's position (phase, reference, cold-junction compensator)
    kName2,
    kAveraging,  // 0 = 0.1 s, 1 = 1 s, 2 = 10 s
    kAngleMode,  // 0 degrees, 1 radians
    kSensorType,
    kCorrection,  // degrees added to the reading
    kCompensation,
    kAutoFrequency,
    kFrequency,
    kBand,
    kActivate,  // whether readings go out
    kFieldCount
};

enum class FieldType { Int, Float, Bool, Text };

struct FieldRow {
    Field field;
    FieldType type;
    const char* stored;  // the name in the project file
    double byDefault;
    std::int32_t index;  // the unit parameter; -1 when kept but not written
};

// A channel input: the fields its channel's position and name go to (kFieldCount: no name is kept).
struct ChannelInput {
    std::int32_t pin;
    Field number;
    Field name;
};

// When a reading goes out: Activate set before the block is read (otherwise it stays unread), after it, or after it
// with a measuring channel's name as well.
enum class Gate { BeforeRead, AfterRead, AfterReadWithName };
// The announcing timer: none, once after a start or a channel change, or every half second from then on.
enum class Announce { None, Once, Periodic };

struct MeterSpec {
    const char* caption;
    const char* unitName;
    std::int32_t queue = 0;  // 0: the base's load order
    std::span<const PinRow> pins;
    std::span<const FieldRow> fields;  // in stored order
    std::span<const ChannelInput> channels;
    std::int32_t onPin = 0, resultPin = 0;
    std::int32_t channelPin = 0;     // the output announcing the unit's channel; 0: none
    const char* channelPrefix = "";  // its name is this prefix and the measuring channel's name
    std::int32_t channelKind = 0;    // the value kind it goes out with
    bool channelIdPerStep = false;   // the id is looked up afresh each time (else the last one found is kept)
    Gate gate = Gate::AfterRead;
    bool emptyTextClears = false;  // an empty measuring-channel text clears the name and sends 0.0
    bool clampChannels = false;    // positions beyond the list become 0 at run start
    Announce announce = Announce::None;
    bool announceAtStart = false;  // the channel is announced at run start and on a new measuring channel
    bool serviceMode = false;      // answers the host's service mode by showing the unit's window
    bool hideUnitAtStart = true;
    bool writeIndex0Only = false;  // a new channel while running writes index 0 alone, not the block
};

// The unit's parameter block: the client, then the meter's fields.
class MeterBlock final : public jov::channels::CUnit {
public:
    explicit MeterBlock(const MeterSpec& spec);

    double Value(Field f) const { return values_[f]; }
    void SetValue(Field f, double v) { values_[f] = v; }
    const QString& Text(Field f) const { return texts_[f]; }
    void SetText(Field f, QString text) { texts_[f] = std::move(text); }
    std::int32_t Int(Field f) const { return static_cast<std::int32_t>(values_[f]); }

    // Every indexed field in ascending index order; nothing unless the unit can be written.
    void Write();
    // One field at its index alone.
    void WriteOne(Field f);
    void Exchange(tv::PropExchange& px);

private:
    const MeterSpec& spec_;
    std::array<double, kFieldCount> values_{};
    std::array<QString, kFieldCount> texts_;
};

class CMeterCtrl : public CJovBasicOle {
public:
    explicit CMeterCtrl(const MeterSpec& spec);

protected:
    // The averaging as its text, and back (AveragingText, AveragingCode).
    QString AverageText() const { return AveragingText(block_.Int(kAveraging)); }
    void StoreAverage(const QString& text) { block_.SetValue(kAveraging, AveragingCode(text)); }
    tv::VBool ActivateFlag(bool rawOne) const;
    void StoreActivate(tv::VBool on);

    // The channel-list change of the meters that re-bind their channel by its name.
    void RebindChannel();

    MeterBlock block_;
    const MeterSpec& spec_;

private:
    static constexpr std::uint32_t kAnnounceTimer = 1;
    static constexpr int kAnnounceMs = 500;

    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }

    void OnCreate() override;
    void DoPropExchange(tv::PropExchange& px) override;
    void SetRunMode(bool run) override;
    void RefreshData(const tv::Arrival& in) override;
    void OnTimer(std::uint32_t id) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override;

    // Takes every listed channel with the first parsed id for this input; true when one was found.
    bool BindChannel(const ChannelInput& input);
    void OnChannelText(const ChannelInput& input, const QString& text);
    void SendZero();
    void AnnounceChannel();

    std::vector<jov::channels::ParsedChannel> parsed_;
    std::int32_t channelId_ = 0;
};

// The rows of the five meters (meter_kinds.cpp).
const MeterSpec& PhaseMeter();
const MeterSpec& ResistanceThermometer();
const MeterSpec& ThermocoupleThermometer();
const MeterSpec& SelectiveVoltmeter();
const MeterSpec& FrequencyMeter();

}  // namespace jov::meters
