// The model that the analysis components share: each configures one unit program of the suite through its parameter
// block, feeds it channel positions, switches its processing on and off, hands it a result-file path, and passes the
// blocks it computes on to the links, each output labelled from the help string.
//
// A member derives its block from `AnalysisUnit` (the settings in its fixed order and `WriteAll`), its control from
// `CAnalysisCtrl` with a row of `AnalysisKind` telling how it differs in the shared steps, and adds its pins,
// properties and the reading of its blocks.
#pragma once

#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "components/channels/common/unit_client.h"

#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace jov::analysis {

// The unit client with the family's writers: nothing is written unless a start was attempted and the control lives.
class AnalysisUnit : public channels::CUnit {
public:
    static constexpr std::int32_t kOn = 255, kOff = 127;

    void Write(std::int32_t index, double value) {
        if (Writable()) SetParam(index, value);
    }
    // Processing on for a nonzero flag, off for zero.
    void WriteSwitch(std::int32_t flag) { Write(flag != 0 ? kOn : kOff, 0.0); }
};

// Output labels: the help string's pieces between ";", empty ones skipped; entry n (from 1) where there are that
// many, else the whole help string.
QStringList SplitLabels(const QString& help);
QString LabelAt(const QStringList& labels, std::size_t entry, const QString& help);

// An on/off value as it came: an integer unchanged, a float as 1 when it is not zero.
std::int32_t FlagOf(const tv::Arrival& in);
bool Nonzero(const tv::Arrival& in);

// The family's pins: an input of integer kind on the left (a channel, a switch, a record input), a float or a float
// array output on the right.
inline jov::PinSpec IntegerInput(std::int32_t number, jov::PinType type, const char* name, const char* description,
                                 float y, bool flagA = false) {
    return jov::Input(number, type, name, description).At(0, y).Kind(jov::kind::kInteger).Flags(flagA, false);
}
inline jov::PinSpec FloatOutput(std::int32_t number, const char* name, const char* description, float y) {
    return jov::Output(number, jov::PinType::OUT_SIGNAL, name, description)
        .At(1, y)
        .Kind(jov::kind::kFloat)
        .Flags(true, true);
}
inline jov::PinSpec ArrayOutput(std::int32_t number, const char* name, const char* description, float y) {
    return jov::Output(number, jov::PinType::OUT_PARRAY, name, description)
        .At(1, y)
        .Kind(jov::kind::kFloatArray)
        .Flags(true, true);
}

// The result path that a record input hands its unit: the stored name made a result path, or else the user's choice
// in a save dialog that offers `offered`; the folder of a file that does not exist yet is made. Empty when the user
// cancels.
QString AskResultPath(tv::WindowHandle owner, const QString& fileName, const char* offered);
// The same for a path already resolved by a member's own rule.
QString AskResultPathFor(tv::WindowHandle owner, QString path, const char* offered);

// When a channel, the on/off switch or a result-file path reaches the unit.
enum class WriteWhen {
    Running,                // while the component runs
    UnitWindow,             // while the unit control's window exists, running or not
    RunningWithUnitWindow,  // both
};

// How a member differs from the others in the shared steps.
struct AnalysisKind {
    const char* caption;     // display name and default caption
    const char* unitName;    // the unit program it starts
    const char* resultFile;  // the name the save dialog offers
    std::int32_t recordTextIndex;
    WriteWhen channelWrite = WriteWhen::Running;
    WriteWhen switchWrite = WriteWhen::Running;
    WriteWhen recordWrite = WriteWhen::Running;
    std::size_t readArea = 0;  // floats one result block may fill
    std::size_t buffers = 0;   // host buffers, one per array output
    std::size_t bufferCapacity = 0;
    bool serverControl = false;  // a server control of its own, polled to keep its channels in use
    bool pollFirstWhenEmpty = false;
    std::int32_t queue = 0;  // the load order; 0 leaves it as it is
    bool hideUnitWindow = true;
    bool serviceMode = true;  // answers WM_SERVICE_MODE
};

class CAnalysisCtrl : public CJovBasicOle {
public:
    // The result file's name, which the record input makes a result path; it is not stored with the project.
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        SetModifiedFlag();
    }

protected:
    // `recordPin` is the record-to-file input, which the model answers itself.
    CAnalysisCtrl(const AnalysisKind& kind, AnalysisUnit& unit, std::int32_t recordPin);

    // The member's pins in the order of its table, the property-manager pin among them.
    virtual void AddPins() = 0;
    // The whole parameter block in the member's order.
    virtual void WriteAll() = 0;
    // The member's steps before and after the block at a successful start.
    virtual void BeforeBlock() {}
    virtual void AfterBlock() {}
    // A result is waiting: the member reads one block (ReadBlock) and sends it.
    virtual void OnResultReady() = 0;

    const AnalysisKind& Kind() const { return kind_; }
    const std::vector<jov::ChannelRecord>& Channels() const { return ChannelLists().newChannels; }
    bool MayWrite(WriteWhen when) const;

    // The channel input: the first name of the text selects every listed channel of that id in turn, storing its
    // position (and name) and writing the position as `parameter`. A text without a name empties the name only.
    void ChannelInput(const tv::Arrival& in, std::int32_t& position, QString* name, std::int32_t parameter);
    // The on/off input: processing switched as the flag says, under the member's condition (an `Activate` property
    // writes while running, whatever the input's condition).
    void Switch(std::int32_t flag) {
        if (MayWrite(kind_.switchWrite)) unit_.WriteSwitch(flag);
    }
    // An `Activate` property kept as 0 or 1: stored, written while running, and the control marked modified.
    void StoreSwitch(std::uint8_t& on, tv::VBool v) {
        on = v.raw != 0 ? 1 : 0;
        if (RunFlag()) unit_.WriteSwitch(on);
        SetModifiedFlag();
    }
    static bool Nonzero(const tv::Arrival& in) { return analysis::Nonzero(in); }
    static std::int32_t FlagOf(const tv::Arrival& in) { return analysis::FlagOf(in); }

    // A setting stored, written while running, and the control marked modified.
    template <class T, class V>
    void Change(T& field, V value, std::int32_t index) {
        field = static_cast<T>(value);
        if (RunFlag()) unit_.Write(index, static_cast<double>(field));
        SetModifiedFlag();
    }

    // One block into the read area: its values, or nothing when the unit had none.
    std::optional<std::span<const float>> ReadBlock(std::int32_t* kind = nullptr);

    // Labels from the help string, as the free functions of that name give them.
    void SplitLabels();
    QString Label(std::size_t entry) const;

    // Copies the values into the output's host buffer (at most its capacity) and sends them as a float array.
    void SendSection(std::int32_t pin, std::size_t buffer, std::span<const float> values, const QString& label);
    // False once the component's window has gone during a send.
    bool Alive() const { return tv::IsWindow(own_); }

    // The five range texts: of F/2 .. F/20000 (halves) or F .. F/10000, F the rate of server channel 0.
    QStringList FrequencyRanges(bool halves);

    tv::CDOstrel server_;

    void OnCreate() override;
    void OnClose() override;
    void SetRunMode(bool run) override;
    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override;
    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override;
    // The record input, then the base's part; a member handles its own inputs and ends with this.
    void RefreshData(const tv::Arrival& in) override;

private:
    // The record-to-file input: while running and for a nonzero value, the file name as a result path (or the
    // user's choice when it is empty) goes to the unit.
    void RecordInput(const tv::Arrival& in);
    void StartUnit();

    const AnalysisKind& kind_;
    AnalysisUnit& unit_;
    std::int32_t recordPin_;
    QString fileName_;
    QStringList labels_;
    std::vector<float> readArea_;
    std::vector<tv::ArrayView> buffers_;  // one per array output
    tv::WindowHandle own_ = 0;
};

}  // namespace jov::analysis
