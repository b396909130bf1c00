// The station detector's analysis of a queued event on the calculation thread, and the structures that leave:
// the event, the faults and the checks' results, each logged as it is sent.
#include "components/detectors/JovSeismoDetector/seismo_detector.h"

namespace seismo_detector {

namespace {

tv::TypedValue StructureValue(const tv::Block& block) {
    tv::TypedValue value;
    value.kind = jov::kind::kStructure;
    value.SetDouble(-1.0);
    value.payload = block;
    return value;
}

}  // namespace

// Reads the type back from the bytes, so the structure must be filled beforehand. Every event is
// handed to the log, but only minor and strong ones reach the results pin; starts, errors and
// overlong events do not.
void CJovSeismoDetectorCtrl::SendEventParam() {
    const std::int32_t type = seismo::EventTypeOf(event_.Bytes());
    if (ImageUnsigned(Set::kSens, seismo::kNeedOutputDebug) != 0) {
        double dTps = 0;
        std::memcpy(&dTps, &event_.Bytes()[seismo::event_param::kDTps], 8);
        double date = 0;
        // A stamp that cannot be turned into a date leaves date at 0 and is shown as such; the
        // event is still logged and sent.
        try {
            date = jov::TimeStamp::Read(event_.Bytes().subspan(jov::kTimeStampOffset, jov::kTimeStampSize)).ToDate();
        } catch (const jov::Exception&) {
        }
        Debug(QStringLiteral("SendEventParam: type = %1, dTps = %2, Tp = %3")
                  .arg(QString::fromStdString(seismo::EventTypeName(type)))
                  .arg(QString::asprintf("%.2f", dTps))
                  .arg(date > 0 ? det::FormatDateTime(date, 0.01) : QStringLiteral("0")));
    }
    LogStructure(event_.Bytes(), true);
    if (type == seismo::kMinorEvent || type == seismo::kStrongEvent) SendStructure(kResults, event_);
}

// Acts on a change of code only: OnBlock may report the same bad axis every second, yet one
// structure is logged and sent. kFaultNone passes the same way, which tells receivers that the
// fault is over. It fills a block that the GUI thread sends, so the reader's side posts
// kFaultMessage instead of calling it.
void CJovSeismoDetectorCtrl::SetFault(std::uint32_t code) {
    if (code == faultCode_) return;
    faultCode_ = code;
    Debug(QStringLiteral("Fault is %1").arg(code));
    // The server's time dates the fault if there is a connection; without one, or when that date
    // is not positive, NowDate does.
    const double date = connected_ ? det::ServerTimeToDate(server_, server_.GetServerTime()) : NowDate();
    seismo::WriteFault(fault_.Bytes(), code, date > 0 ? date : NowDate());
    LogStructure(fault_.Bytes(), true);
    SendStructure(kFaults, fault_);
}

// close is for blocks that were changed since they were last closed; only the checks' structures,
// which are passed on as they come, use false. Closing happens even without a log, as the block
// may still be sent.
void CJovSeismoDetectorCtrl::LogStructure(std::span<std::uint8_t> structure, bool close) {
    if (close) schema::CloseStructure(structure);
    if (log_ != nullptr) log_->Write(structure);
}

void CJovSeismoDetectorCtrl::SendStructure(Pin pin, const tv::Block& block) {
    const tv::TypedValue value = StructureValue(block);
    SendTypedValue(pin, HelpString(), &value);
}

// The bytes are copied into a block of their own, so that what is sent does not change when the
// check writes its structure again.
void CJovSeismoDetectorCtrl::SendCheckStructure(Pin pin, std::span<const std::uint8_t> structure) {
    tv::Block block(std::vector<std::uint8_t>(structure.begin(), structure.end()));
    LogStructure(block.Bytes(), false);
    SendStructure(pin, block);
}

void CJovSeismoDetectorCtrl::DispatchCalc() {
    if (queue_.empty()) {
        KillTimer(kCalcTimer);
        return;
    }
    if (!calcRunning_) StartCalc();
}

// Takes the oldest event and gathers on the GUI thread what the analysis needs. Call it only with
// a non-empty queue and no analysis running, as DispatchCalc makes sure: the worker reads
// calcInput_, which is overwritten here.
void CJovSeismoDetectorCtrl::StartCalc() {
    EventNode node = std::move(queue_.front());
    queue_.pop_front();
    seismo::AnalysisInput& in = calcInput_;
    in = seismo::AnalysisInput{};
    seismo::AnalysisSettings& s = in.settings;
    s.minDurationEvent = ImageFloat(Set::kSta, seismo::kMinDurationEvent);
    s.timeAverTxyz = ImageFloat(Set::kCalc, seismo::kTimeAverTxyz);
    s.timeAverZigZag = ImageFloat(Set::kCalc, seismo::kTimeAverZigZag);
    s.levelFdwt = ImageUnsigned(Set::kCalc, seismo::kLevelFdwt);
    s.typeFdwt = ImageUnsigned(Set::kCalc, seismo::kTypeFdwt);
    s.magnF1 = ImageFloat(Set::kCalc, seismo::kMagnF1);
    s.magnF2 = ImageFloat(Set::kCalc, seismo::kMagnF2);
    s.accelThreshold = ImageFloat(Set::kCalc, seismo::kAccelThreshold);
    s.numZeroMax = ImageFloat(Set::kCalc, seismo::kNumZeroMax);
    // Without a trigger the pre-history comes out as 0; otherwise it is worked out as in ReStart,
    // so 40 samples of STA and a setting of 1.5 give 60.
    const int sta = state_.trigger != nullptr ? state_.trigger->StaLength() : 0;
    in.preHistorySamples = static_cast<int>(std::floor(sta * ImageFloat(Set::kCalc, seismo::kPreHistory)));
    const SensorChannel& x = channels_[kX];
    in.sampleRate = server_.GetChannelFrequency(x.index);
    const double start = server_.GetServerStartTime();
    const double d0 = start > 0 ? det::LocalOleDate(std::floor(start)) : 0;
    in.startTime = node.start;
    in.endTime = node.end;
    // Event times are in seconds and dates in days: 43200 s adds half a day to d0, which is 0 if
    // the server gives no start time.
    in.startDate = node.start / 86400.0 + d0;
    in.endDate = node.end / 86400.0 + d0;
    // A unit with a "g" in it is one of gravity; the suite's metric one ("м/с^2") has none.
    in.unitIsG = server_.GetChannelUnit(x.index).contains(QLatin1Char('g'));
    // The checks' switches as they stand now, and the polarization check's structure from its parameters.
    const std::vector<seismo::CCustomFalseEvent*> checks = CheckList();
    in.checks.assign(checks.begin(), checks.end());
    (void)polarization_->WriteConfiguration();
    in.filtered = std::move(node.axes);
    for (int c = 0; c < kAxes; ++c) {
        const std::int32_t index = channels_[static_cast<std::size_t>(c)].index;
        in.names[static_cast<std::size_t>(c)] = server_.GetChannelName(index);
        in.units[static_cast<std::size_t>(c)] = server_.GetChannelUnit(index);
    }
    // The indices and the end time are captured by value, because this runs during the analysis,
    // when CheckChannels on the GUI thread may be looking the channels up again.
    in.readRaw = [this, indices = std::array{channels_[kX].index, channels_[kY].index, channels_[kZ].index},
                  end = node.end](int axis, std::span<float> out) {
        const tv::ArrayView buffer = tv::ArrayView::NewFloats(out.size());
        if (server_.GetData(indices[static_cast<std::size_t>(axis)], 0, end, static_cast<std::int32_t>(out.size()),
                            buffer) != 0)
            return false;
        std::ranges::copy(buffer.Floats().first(out.size()), out.begin());
        return true;
    };
    in.sensorId = SensorId();
    in.debug = ImageUnsigned(Set::kSens, seismo::kNeedOutputDebug) != 0;
    if (ImageUnsigned(Set::kSens, seismo::kNeedDtu) != 0 && ImageUnsigned(Set::kSens, seismo::kNeedResult) == 0) {
        tv::CDJovPath paths;
        if (paths.Create(this, this, seismo::kPathControlId))
            in.dumpFolder = paths.GetPath(QStringLiteral("DirResult"));
        paths.Destroy();
    }
    noise_->SetSampleRate(rate_);
    Debug(QStringLiteral("AfxBeginThread for Calc"));
    calcRunning_ = calcWorker_.Resume();
}

// Sends what the analysis found, either as results for the trainer pin or as one event, never
// both. The test of calcRunning_ drops a message that arrives after Shutdown.
void CJovSeismoDetectorCtrl::OnEndCalc() {
    if (!calcRunning_) return;
    Debug(QStringLiteral("OnEndCalc"));
    const seismo::AnalysisResult& r = calcResult_;
    std::memcpy(&diagnostic_.Bytes()[seismo::detector_diagnostic::kNumZero], &r.numZeroPercent, 4);
    StampStructure(diagnostic_.Bytes(), 0);
    schema::CloseStructure(diagnostic_.Bytes());
    const auto result = result_.Bytes();
    std::memcpy(&result[seismo::CCustomFalseEvent::kValueOffset], &r.detectorValue, 4);
    std::memcpy(&result[seismo::CCustomFalseEvent::kResultOffset], &r.detectorResult, 4);
    StampStructure(result, 0);
    if (ImageUnsigned(Set::kSens, seismo::kNeedResult) != 0) {
        LogStructure(result, true);
        SendStructure(kTrainer, result_);
        // The checks that this analysis ran, as they were switched when it started.
        for (const seismo::ListedCheck& listed : calcInput_.checks)
            if (listed.enabled) SendCheckStructure(kTrainer, listed.check->ResultStructure());
    } else {
        seismo::EventMeasurement m;
        for (std::size_t k = 0; k < 3; ++k) {
            m.peakAccel[k] = r.peakAccel[k];
            m.peakMotion[k] = r.peakMotion[k];
            m.mainPeriod[k] = r.mainPeriod[k];
        }
        m.peakAccel[3] = r.maxAccel;
        m.peakMotion[3] = r.maxMotion;
        m.dTps = r.dTps;
        StampStructure(event_.Bytes(), r.tpDate);
        seismo::WriteEventMeasurement(event_.Bytes(), r.eventType, m);
        SendEventParam();
    }
    // Sent in either mode and for every check, switched on or not.
    if (ImageUnsigned(Set::kSens, seismo::kNeedDiagn) != 0)
        for (const auto& check : checks_)
            SendCheckStructure(kDiagnostics, check->DiagnosticStructure());
    calcRunning_ = false;
    // The parked settings reach the checks only now, after their structures have left and before
    // StartCalc can begin another analysis.
    if (pendingChecks_) {
        const auto& [sens, sta, calc] = *pendingChecks_;
        (void)seismo::ApplyConfiguration(sens, sta, calc, CheckList(), polarization_);
        pendingChecks_.reset();
    }
}

}  // namespace seismo_detector
