// The meter unit services: six meter component kinds leave their computation to outside unit programs that the host
// runs for them, one program per kind. Each instance registers when it is created and sends its settings by events;
// the host keeps one list per service, starts each program with its list when the project starts running, forwards
// every result to the component it belongs to, stops the programs at the stop and restarts one that is lost. The six
// services are one implementation over a table each.
#pragma once

#include "host/services/channel_service.h"
#include "platform/automation/dispatch.h"
#include "suite/clients/unit.h"
#include "suite/units/frame/unit_block.h"

#include <QString>

#include <array>
#include <functional>
#include <span>
#include <variant>
#include <vector>

namespace tv::services {

enum class Meter { DcVoltmeter, AcVoltmeter, Wattmeter, Vibrometer, Synchronisation, Spectrum };
inline constexpr int kMeterCount = 6;

class MeterUnitServices {
public:
    using Value = std::variant<std::int32_t, float, QString>;

    // The unit controls of the services: the voltmeters, the wattmeter and the synchronisation are of the second
    // unit kind, the vibrometer and the spectrum of the first.
    struct Units {
        CDUnitCln& dcVoltmeter;
        CDUnitCln& acVoltmeter;
        CDUnitCln& wattmeter;
        CDUnit& vibrometer;
        CDUnitCln& synchronisation;
        CDUnit& spectrum;
    };

    struct Record {
        std::int32_t number = 0;  // the number the component registered with
        WindowHandle window = 0;
        std::vector<Value> fields;
    };

    // The spectrum unit writes into a buffer of this many floats.
    static constexpr std::size_t kSpectrumBufferFloats = 500000;

    // `running` tells whether the project runs: settings reach the units only then.
    MeterUnitServices(Units units, std::function<bool()> running, NoticeWriter notice = {});

    // A registration or settings event of a meter component (165 to 201 but 178); false for any other id.
    bool OnComponentEvent(DispId id, std::span<Variant> args);
    // The run start: each service with registrations starts its program and gets its list.
    void StartMeterUnits();
    // The run stop, and closing: each service with registrations stops its program. The lists stay.
    void StopMeterUnits();
    // Event 1 of a unit control: one result is read and handed to its component.
    void OnUnitResult(Meter meter);
    // Event 2 of a unit control: the notice, then the program started again with its list.
    void OnUnitLost(Meter meter);

    std::span<const Record> Records(Meter meter) const { return lists_[Index(meter)]; }
    int Count(Meter meter) const { return static_cast<int>(lists_[Index(meter)].size()); }
    // The notice of a lost unit of this service.
    static QString LostNotice(Meter meter);
    static QString ProgramName(Meter meter);

private:
    struct Spec;
    static std::size_t Index(Meter meter) { return static_cast<std::size_t>(meter); }
    static const Spec& SpecOf(Meter meter);
    ControlClient& Unit(Meter meter) const;
    bool FirstKind(Meter meter) const;
    void Select(Meter meter, std::int32_t position);
    void WriteItem(Meter meter, std::int32_t parameter, const Value& value);
    void WriteCount(Meter meter);
    void Negotiate(Meter meter);
    void StartUnit(Meter meter, bool negotiate);
    void WriteRecords(Meter meter);
    void StopUnit(Meter meter);
    // Hands a result to the record's component when its window is a live control; the answer is ignored.
    void CallComponent(WindowHandle window, DispId method, std::vector<Variant> args);

    Units units_;
    std::function<bool()> running_;
    NoticeWriter notice_;
    std::array<std::vector<Record>, kMeterCount> lists_;
    // The result blocks of the second unit kind, reserved at run start.
    std::array<units::UnitBlockS, kMeterCount> blocks_;
    std::vector<float> spectrumBuffer_;
};

}  // namespace tv::services
