// The frame's unit services: the filter and formula channels that components register with, the meter services
// that run with the project, the results and losses that the unit controls report, and their notices in the log.
#include "host/shell/main_frame.h"

#include "base/contract.h"
#include "host/project/common.h"
#include "suite/clients/program_log.h"

namespace tv::shell {
namespace {

// Event numbers of the unit controls: 1 reports a result, 2 the loss of the unit. OnUnitEvent
// ignores other numbers.
constexpr DispId kUnitResult = 1;
constexpr DispId kUnitLost = 2;

using services::Meter;

// Turns the id of a control into its meter. The filter and the formula unit are no meters and give
// nullopt, as does any unknown id, so a new meter needs a case here before its events get through.
std::optional<Meter> MeterOfControl(int controlId) {
    switch (controlId) {
        case OutsideControls::kDcVoltmeterUnitId:
            return Meter::DcVoltmeter;
        case OutsideControls::kAcVoltmeterUnitId:
            return Meter::AcVoltmeter;
        case OutsideControls::kWattmeterUnitId:
            return Meter::Wattmeter;
        case OutsideControls::kVibrometerUnitId:
            return Meter::Vibrometer;
        case OutsideControls::kSynchronisationUnitId:
            return Meter::Synchronisation;
        case OutsideControls::kSpectrumUnitId:
            return Meter::Spectrum;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Creates the three services and connects the model to two of them. The event handlers and the
// start and stop calls below test for null, so they do nothing before this has run.
void CMainFrame::CreateUnitServices() {
    const services::NoticeWriter notice = [this](const QString& text) {
        outside_.WriteLog(logrecord::kFailure, logrecord::kFailureFlags, text);
    };
    using services::ChannelUnitService;
    filter_ = std::make_unique<ChannelUnitService>(ChannelUnitService::Kind::Filter, outside_.FilterUnit(), notice);
    formula_ = std::make_unique<ChannelUnitService>(ChannelUnitService::Kind::Formula, outside_.FormulaUnit(), notice);
    // Units is filled by position, in the order of MeterUnit. Meter() returns the common base
    // class, and the casts are unchecked, so each must match the member's type in OutsideControls:
    // CDUnit for the vibrometer and the spectrum, CDUnitCln for the other four. The running state
    // is passed as a function, so it is read when asked for and not frozen at creation.
    meters_ = std::make_unique<services::MeterUnitServices>(
        services::MeterUnitServices::Units{
            static_cast<CDUnitCln&>(outside_.Meter(MeterUnit::DcVoltmeter)),
            static_cast<CDUnitCln&>(outside_.Meter(MeterUnit::AcVoltmeter)),
            static_cast<CDUnitCln&>(outside_.Meter(MeterUnit::Wattmeter)),
            static_cast<CDUnit&>(outside_.Meter(MeterUnit::Vibrometer)),
            static_cast<CDUnitCln&>(outside_.Meter(MeterUnit::Synchronisation)),
            static_cast<CDUnit&>(outside_.Meter(MeterUnit::Spectrum)),
        },
        [this] { return model_.running; }, notice);

    // The model announces every filter and formula-channel instance it creates, and each one that is deleted.
    auto serviceOf = [this](const QString& progId) -> ChannelUnitService* {
        // The program id alone decides the service. An id that belongs to neither gives null, and
        // the two callbacks below then do nothing.
        for (ChannelUnitService* service : {filter_.get(), formula_.get()})
            if (progId == QLatin1String(service->ProgId())) return service;
        return nullptr;
    };
    model_.addToUnitService = [serviceOf](const QString& progId, Control& control) {
        if (ChannelUnitService* service = serviceOf(progId))
            service->Register(control.Handle(), static_cast<int>(ChannelUnitService::Mode::Register));
    };
    // Leaving uses the same Register call as joining, with the same handle and only the mode
    // changed.
    model_.removeFromUnitService = [serviceOf](const QString& progId, Control& control) {
        if (ChannelUnitService* service = serviceOf(progId))
            service->Register(control.Handle(), static_cast<int>(ChannelUnitService::Mode::Unregister));
    };
}

void CMainFrame::OnUnitServiceEvent(DispId id, std::span<Variant> args) {
    if (filter_ == nullptr) return;
    // An event may carry fewer arguments than expected: a missing one is read as an empty Variant
    // instead of past the end of the span. Below, an argument that yields no value becomes 0, -1,
    // 0.0 or an empty text, according to its position.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Variant(); };
    if (id == jov::event::kFilterRegistration || id == jov::event::kFormulaRegistration) {
        services::ChannelUnitService& service = id == jov::event::kFilterRegistration ? *filter_ : *formula_;
        service.OnSettingEvent(static_cast<WindowHandle>(arg(0).ToInt32().value_or(0)), arg(1).ToInt32().value_or(-1),
                               arg(2).ToFloat().value_or(0.0f), arg(3).ToText().value_or(QString()));
        return;
    }
    // Any event that is not a filter or formula registration is left to the meters.
    meters_->OnComponentEvent(id, args);
}

void CMainFrame::OnUnitEvent(int controlId, DispId id) {
    if (meters_ == nullptr) return;
    // The formula unit is handled before the lookup because MeterOfControl does not know it. Only
    // its loss matters here; its other events end at this return.
    if (controlId == OutsideControls::kFormulaUnitId) {
        if (id == kUnitLost) formula_->OnUnitLost();
        return;
    }
    const std::optional<Meter> meter = MeterOfControl(controlId);
    if (!meter) return;
    if (id == kUnitResult) meters_->OnUnitResult(*meter);
    if (id == kUnitLost) meters_->OnUnitLost(*meter);
}

void CMainFrame::StartMeterUnits() {
    if (meters_ != nullptr) meters_->StartMeterUnits();
}

void CMainFrame::StopMeterUnits() {
    if (meters_ != nullptr) meters_->StopMeterUnits();
}

}  // namespace tv::shell
