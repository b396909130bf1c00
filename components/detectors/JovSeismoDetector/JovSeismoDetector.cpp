// The seismic station detector: it watches one three-axis sensor (and, optionally, its power channel) on server
// channels. Its reader cuts the axes into aligned one-second sets, checks and filters them, measures the peaks of
// each second and steps the STA/LTA trigger; on the GUI thread each second's peaks go out, and every event that the
// trigger closes is queued and analysed, one at a time, on a calculation thread. The event, the faults, the
// diagnostics and the checks' results leave as structures, each written into the structure log as it is sent.
#include "components/detectors/JovSeismoDetector/seismo_detector.h"

namespace seismo_detector {

// Lays out each structure once with the sensor's id, so that later code only fills in values.
// Closing comes after the stamp has changed the bytes, and each block that is changed later is
// closed again before it leaves.
void CJovSeismoDetectorCtrl::OpenStructures() {
    const std::uint32_t id = sens_.Unsigned(seismo::kSensorId);
    seismo::OpenEventParam(event_.Bytes(), id);
    seismo::OpenPeakAccel(peak_.Bytes(), id);
    seismo::OpenFaultParam(fault_.Bytes(), id);
    schema::OpenStructure(diagnostic_.Bytes(), seismo::TypeWord(seismo::kDetectorDiagnosticId),
                          seismo::kDetectorDiagnosticSize);
    schema::OpenStructure(result_.Bytes(), seismo::TypeWord(seismo::kResultId), seismo::kResultSize);
    constexpr char kName[] = "Detector";
    std::memcpy(result_.Bytes().subspan(seismo::CCustomFalseEvent::kNameOffset).data(), kName, sizeof(kName));
    for (const tv::Block* block : {&event_, &peak_, &fault_, &diagnostic_, &result_}) {
        StampStructure(block->Bytes(), 0);
        schema::CloseStructure(block->Bytes());
    }
    // The reader's side writes its peaks into a structure of its own, and OnBlockProcessed copies
    // it whole over the outgoing one, so it needs the same layout.
    seismo::OpenPeakAccel(state_.peak, id);
}

void CJovSeismoDetectorCtrl::OnCreate() {
    EnableConnectToServer();
    SetNumberedCaption(QStringLiteral("Детектор УЛМАР"));
    using T = jov::PinType;
    const auto in = [this](Pin pin, T type, const char* name, const char* text, float y, bool flagA) {
        AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, y, jov::PinSide::Left, type,
               jov::kind::kInteger, flagA, false);
    };
    const auto out = [this](Pin pin, T type, std::int32_t kind, const char* name, const char* text, float y) {
        AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f, y, jov::PinSide::Right, type, kind, true,
               true);
    };
    in(kChannelPinX, T::IN_POLYSIGNAL, "Канал X", "Канал X", 1.0f / 6, false);
    in(kChannelPinY, T::IN_POLYSIGNAL, "Канал Y", "Канал Y", 1.0f / 3, false);
    in(kChannelPinZ, T::IN_POLYSIGNAL, "Канал Z", "Канал Z", 0.5f, false);
    in(kChannelPinP, T::IN_POLYSIGNAL, "Канал Р", "Канал питания", 2.0f / 3, false);
    in(kRestart, T::IN_BOOL, "Перезапуск", "Перезапуск датчика", 5.0f / 6, true);
    out(kAccelX, T::OUT_SIGNAL, jov::kind::kFloat, "Ускорение X", "Ежесекундное пиковое ускорение по X", 1.0f / 8);
    out(kAccelY, T::OUT_SIGNAL, jov::kind::kFloat, "Ускорение Y", "Ежесекундное пиковое ускорение по Y", 1.0f / 4);
    out(kAccelZ, T::OUT_SIGNAL, jov::kind::kFloat, "Ускорение Z", "Ежесекундное пиковое ускорение по Z", 3.0f / 8);
    out(kResults, T::OUT_STRUCTURE, jov::kind::kStructure, "Результаты", "Результаты работы компонента", 0.5f);
    out(kFaults, T::OUT_STRUCTURE, jov::kind::kStructure, "Неисправн.", "Параметры неисправностей", 5.0f / 8);
    out(kDiagnostics, T::OUT_STRUCTURE, jov::kind::kStructure, "Диагностика", "Диагностические данные", 3.0f / 4);
    out(kTrainer, T::OUT_STRUCTURE, jov::kind::kStructure, "Тренажёр", "Данные для тренажёра", 7.0f / 8);
    AddPropertyManagerPin();

    own_ = Handle();
    jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
    reader_ = std::make_unique<det::CThreadOstrelmultiSelf>();
    reader_->Create(QStringLiteral("Поток чтения"), own_, &server_, kAxes,
                    [this](const det::BlockCall& call) { return OnBlock(call); });
    // Every rate that the channel test accepts is read, the lowest ones too.
    reader_->SetMinFrequency(kLowestRate);
    reader_->SetReadAll(true);
    // calcInput_ and calcResult_ pass between the threads without a lock: StartCalc fills the
    // input only while calcRunning_ is false, and OnEndCalc reads the result only after the
    // worker's closing message.
    calcWorker_.Create(QStringLiteral("Calc"), own_, [this](std::stop_token) {
        calcResult_ = seismo::AnalyseEvent(calcInput_);
        return 0;
    });
    ApplyConfiguration();
    OpenLog();
}

void CJovSeismoDetectorCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x10000);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CJovSeismoDetectorCtrl::OnClose() {
    if (shut_) return;
    Shutdown();
    CJovBasicOle::OnClose();
}

// shut_ goes up first, since timers, messages and server events test it before they act. The
// reader and the analysis, which both read from the server, are stopped before the disconnection,
// and events still queued are dropped. With calcRunning_ cleared, a late closing message from the
// worker makes OnEndCalc return at once.
void CJovSeismoDetectorCtrl::Shutdown() {
    shut_ = true;
    KillTimer(kPowerTimer);
    KillTimer(kCalcTimer);
    KillTimer(kFaultTimer);
    KillTimer(kSyncTimer);
    queue_.clear();
    if (reader_ != nullptr) reader_->Stop();
    calcWorker_.Stop();
    calcRunning_ = false;
    server_.Disconnect();
}

void CJovSeismoDetectorCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    if (shut_) return;
    Debug(QStringLiteral("OnStartAll(%1)").arg(run ? 1 : 0));
    if (!run) {
        // A queued analysis still runs: the dispatch timer stays.
        KillTimer(kFaultTimer);
        KillTimer(kPowerTimer);
        server_.Disconnect();
        connected_ = false;
        StopReading();
        return;
    }
    connected_ = server_.Connect() == 0;
    if (!connected_) {
        SetFault(seismo::kFaultNoServer);
        return;
    }
    SetTimer(kFaultTimer, kFaultPeriod);
    SetTimer(kPowerTimer, kPowerPeriod);
    PutImage(applied_.sens, seismo::kNeedOutputDebug, sens_.Unsigned(seismo::kNeedOutputDebug));
    // The standing fault is settled before ReStart, which may raise one of its own; the other
    // order would wipe that out.
    SetFault(Active() ? seismo::kFaultNone : seismo::kFaultSwitchedOff);
    if (Active()) ReStart();
}

// Carries the three settings blocks into applied_ and on to the checks. Called again during the
// same analysis, it overwrites pendingChecks_, so that OnEndCalc applies just the latest settings.
void CJovSeismoDetectorCtrl::ApplyConfiguration() {
    const std::vector<seismo::CCustomFalseEvent*> checks = CheckList();
    if (calcRunning_) {
        // The analysis keeps the checks' settings it started with: they follow when it ends.
        applied_ = seismo::ApplyConfiguration(sens_, sta_, calc_, {}, nullptr);
        pendingChecks_ = {sens_, sta_, calc_};
    } else {
        applied_ = seismo::ApplyConfiguration(sens_, sta_, calc_, checks, polarization_);
        pendingChecks_.reset();
    }
    const float threshold = ImageFloat(Set::kCalc, seismo::kAccelThreshold);
    const auto bytes = result_.Bytes();
    std::memcpy(&bytes[seismo::CCustomFalseEvent::kThresholdOffset], &threshold, 4);
    const float minimum = threshold / 3;
    std::memcpy(&bytes[seismo::CCustomFalseEvent::kValueMinOffset], &minimum, 4);
    schema::CloseStructure(bytes);
}

// Rebuilds the reading from the settings. It does not resume the reader itself: it arms the sync
// timer, and OnSyncTimer aligns the times and then starts. A call that fails on the way asks the
// reader to pause.
void CJovSeismoDetectorCtrl::ReStart() {
    if (shut_ || reader_ == nullptr) return;
    Debug(QStringLiteral("ReStart"));
    if (reader_->IsRunning()) reader_->RequestPause();
    // An open event is dropped, because eventStart_ is a position in the window of the trigger
    // about to be replaced.
    eventPending_ = false;
    ApplyConfiguration();
    float f = 0;
    if (!Active() || !CheckChannels(&f, RunFlag())) {
        // Marks a refusal by the channel test, not a detector that is switched off; ClearFault
        // sees the mark and restarts once the test passes.
        channelsRejected_ = Active();
        StopReading();
        return;
    }
    channelsRejected_ = false;
    bool built = false;
    // OnBlock uses the slots, the synchronizer, the processor and the trigger on the reader's
    // side, so they are exchanged only while the reader is held.
    WithReaderHeld(true, [&] {
        rate_ = f;
        for (int b = 0; b < kAxes; ++b) {
            reader_->SetCurrentSlot(b);
            det::ChannelSlot& slot = reader_->Slot(b);
            slot.timing = det::BlockTiming{};
            slot.timing.wholeSecond = true;
            slot.timing.blocksPerSecond = 1;
            slot.timing.startMode = 1;
            slot.timing.duration = 1.0;
            reader_->SetChannel(channels_[static_cast<std::size_t>(b)].index);
            det::SetSlotBlockSize(slot);
        }
        state_.synchronizer.Clear();
        state_.maxValue = ImageFloat(Set::kSens, seismo::kMaxValueXYZ);
        // Lengths in samples, rounded down: at 100 Hz, with an STA time of 0.5 s and an LTA time
        // of 10 s, block is 100, sta 50 and lta 1000.
        const int block = static_cast<int>(std::floor(f));
        const int sta = static_cast<int>(std::floor(ImageFloat(Set::kSta, seismo::kTimeSta) * f));
        const int lta = static_cast<int>(std::floor(ImageFloat(Set::kSta, seismo::kTimeLta) * f));
        // Built aside and moved into state_ only when it is complete; after a failure
        // state_.trigger is null, which OnBlock, OnBlockProcessed and StartCalc each test for.
        auto trigger = std::make_unique<det::CDetectorShiftSTA_LTA>();
        built = seismo::CreateDetectorTrigger(*trigger, static_cast<int>(ImageUnsigned(Set::kSta, seismo::kBufferSize)),
                                              block, sta, lta);
        if (built) {
            trigger->SetRemoveSingleChannelTriggers(ImageUnsigned(Set::kSta, seismo::kRemoveOneComponent) != 0);
            trigger->SetThreshold(ImageFloat(Set::kSta, seismo::kStaThreshold));
            const float factor = ImageFloat(Set::kSta, seismo::kFactor);
            // A factor outside 0.5 to 1.0 is passed over, and so is NaN; the trigger then keeps
            // the end factor it has.
            if (factor >= 0.5f && factor <= 1.0f) trigger->SetEndFactor(factor);
            // The pre-history is counted in STA lengths: with sta 50 and a setting of 2.5 it is
            // 125 samples.
            preHistory_ = static_cast<int>(std::floor(sta * ImageFloat(Set::kCalc, seismo::kPreHistory)));
            state_.trigger = std::move(trigger);
        } else {
            state_.trigger.reset();
        }
        ResetProcessing();
    });
    triggerBuilt_ = built;
    if (!built) {
        Debug(QStringLiteral("ReStart, error occurred while creating of the detector"));
        SetFault(seismo::kFaultTrigger);
        StopReading();
        return;
    }
    // Must come after the last possible StopReading, which clears the flag. OnSyncTimer takes it
    // as the order to start reading once the times are aligned.
    startAfterSync_ = true;
    ResyncTimes();
}

void CJovSeismoDetectorCtrl::ResetProcessing() {
    state_.debug = ImageUnsigned(Set::kSens, seismo::kNeedOutputDebug) != 0;
    state_.sensorId = SensorId();
    state_.synchronizer.Clear();
    state_.processor.Setup(rate_, ImageFloat(Set::kSens, seismo::kBandF1), ImageFloat(Set::kSens, seismo::kBandF2),
                           ImageUnsigned(Set::kSens, seismo::kSensorType));
}

void CJovSeismoDetectorCtrl::StartReading() {
    if (reader_ == nullptr) return;
    WithReaderHeld(true, [this] { ResetProcessing(); });
    if (!std::all_of(channels_.begin(), channels_.begin() + kAxes,
                     [](const SensorChannel& c) { return c.valid && c.usable; }))
        return;
    Debug(QStringLiteral("start Thread"));
    if (connected_ && !reader_->Ended()) reader_->Resume();
}

// Only asks for a pause, so the same thread can be resumed later; ending it is left to Shutdown.
// Clearing startAfterSync_ keeps a sync timer that is already running from starting the reader
// again.
void CJovSeismoDetectorCtrl::StopReading() {
    startAfterSync_ = false;
    Debug(QStringLiteral("stop thread"));
    if (reader_ != nullptr && !reader_->Ended()) reader_->RequestPause();
}

void CJovSeismoDetectorCtrl::AlignSlots() {
    for (int b = 0; b < kAxes; ++b) {
        det::ChannelSlot& slot = reader_->Slot(b);
        server_.KeepChannelInUse(slot.channel);
        det::AlignBlockTime(slot.timing, server_.GetChannelTime(slot.channel), true);
    }
}

// The alignment waits for a timer that OnSyncTimer kills, so it runs once. Without startAfterSync_
// it corrects the times and leaves the reader as it was, running or paused.
void CJovSeismoDetectorCtrl::ResyncTimes() {
    Debug(QStringLiteral("New Time Ostrel"));
    SetTimer(kSyncTimer, det::kResyncDelay);
}

void CJovSeismoDetectorCtrl::AlignTimes() {
    if (!connected_ || reader_ == nullptr) return;
    WithReaderHeld(false, [this] { AlignSlots(); });
    const SensorChannel& p = channels_[kP];
    if (p.id != 0) {
        server_.KeepChannelInUse(p.index);
        // The power check starts at the next whole second: a channel time of 12.3 gives 13, and
        // WatchPower waits until the channel has passed it.
        nextPowerTime_ = std::ceil(server_.GetChannelTime(p.index));
    }
}

// Connects if need be, finds each channel again by its id and compares the rates. Once connected,
// channels_ is refreshed even when the answer is false, while frequency is written only on
// success. Without report no fault is raised.
bool CJovSeismoDetectorCtrl::CheckChannels(float* frequency, bool report) {
    if (!connected_) connected_ = server_.Connect() == 0;
    if (!connected_) return false;
    std::array<float, 4> rates{};
    for (std::size_t s = 0; s < channels_.size(); ++s) {
        SensorChannel& c = channels_[s];
        if (c.id == 0) {
            c.valid = c.usable = false;
            c.index = -1;
        } else {
            c.index = det::FindChannelById(server_, c.id);
            c.valid = c.index >= 0;
            const std::int32_t type = c.valid ? server_.GetChannelType(c.index) : -1;
            c.usable = c.valid && type >= 0 && type != 4 && type != 5 && type != 7;
        }
        // An axis that cannot be read keeps the rate 0, which fails the test below. Axis faults
        // lie three codes apart: X at the base, Y at 3 above, Z at 6 above; a missing power
        // channel raises none.
        if (c.valid && c.usable)
            rates[s] = server_.GetChannelFrequency(c.index);
        else if (s < kAxes && report)
            SetFault(seismo::kFaultNoChannelX + 3 * static_cast<std::uint32_t>(s));
    }
    const float f = rates[kX];
    const bool powerUsed = channels_[kP].valid && channels_[kP].usable;
    // The rates must match exactly. Axes at 100, 100 and 100 pass alone, but fail with a usable
    // power channel at 50. A missing axis ends here too, and the frequency fault then replaces its
    // own as the standing code.
    const bool ok = f > 0 && f == rates[kY] && f == rates[kZ] && (!powerUsed || f == rates[kP]) && f >= kLowestRate &&
                    f <= kHighestRate;
    if (!ok) {
        if (report) SetFault(seismo::kFaultFrequencies);
        return false;
    }
    *frequency = f;
    return true;
}

void CJovSeismoDetectorCtrl::RefreshData(const tv::Arrival& in) {
    if (!shut_ && in.pin >= kChannelPinX && in.pin <= kChannelPinP && in.kind == jov::kind::kLabelledText &&
        in.AsInt() != 0) {
        channels_[static_cast<std::size_t>(in.pin - kChannelPinX)].id = in.AsInt();
        Debug(QStringLiteral("RefreshData: chan = %1, name = %2, ID = %3").arg(in.pin).arg(in.label).arg(in.AsInt()));
        float f = 0;
        // Ids arrive one at a time; the restart waits for the one that makes the whole set pass.
        if (RunFlag() && CheckChannels(&f, true)) ReStart();
    } else if (!shut_ && in.pin == kRestart && RunFlag()) {
        const bool one = in.kind == jov::kind::kFloat ? in.AsFloat() == 1.0f : in.AsInt() == 1;
        if (one) ReStart();
    }
    CJovBasicOle::RefreshData(in);
}

void CJovSeismoDetectorCtrl::OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) {
    if (!shut_ && &child == server_.GetControl()) {
        switch (event) {
            case kListChanged:
                OnModifyOstrel();
                break;
            case kFileMode:
                Debug(QStringLiteral("OnFileModeOstrel"));
                ReStart();
                break;
            case kFileStarted:
                Debug(QStringLiteral("OnStartFileOstrel"));
                ResyncTimes();
                break;
            case kTimeSet:
                Debug(QStringLiteral("OnSetTimeOstrel"));
                ResyncTimes();
                break;
            default:
                break;
        }
    }
    CJovBasicOle::OnChildEvent(child, event, args);
}

// A new channel list can move the indices, so the reader and CheckChannels look them up again. A
// changed rate needs the full restart, as the block, STA and LTA lengths come from it; otherwise
// the trigger is kept and only the times are realigned.
void CJovSeismoDetectorCtrl::OnModifyOstrel() {
    if (!RunFlag() || reader_ == nullptr) return;
    Debug(QStringLiteral("OnModifyOstrel"));
    WithReaderHeld(false, [this] { reader_->RefreshChannels(); });
    float f = 0;
    if (!CheckChannels(&f, true)) {
        channelsRejected_ = Active();
        StopReading();
    } else if (f != rate_ || channelsRejected_) {
        ReStart();
    } else {
        ResyncTimes();
    }
}

tv::LResult CJovSeismoDetectorCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    switch (message) {
        case det::kBlockResult:
            OnBlockProcessed();
            return 0;
        case det::kChannelGone:
            Debug(QStringLiteral("OnEndOstrel"));
            OnClose();
            return 0;
        // A failed analysis ends the same way as a finished one, since OnEndCalc clears
        // calcRunning_ and so lets the next event start.
        case det::kCalculationDone:
        case det::kCalculationFailed:
            OnEndCalc();
            return 0;
        case kFaultMessage:
            if (!shut_) SetFault(static_cast<std::uint32_t>(wParam));
            return 0;
        default:
            return CJovBasicOle::WindowProc(message, wParam, lParam);
    }
}

void CJovSeismoDetectorCtrl::OnTimer(std::uint32_t id) {
    if (!shut_) {
        if (id == kPowerTimer)
            WatchPower();
        else if (id == kCalcTimer)
            DispatchCalc();
        else if (id == kFaultTimer)
            ClearFault();
        else if (id == kSyncTimer)
            OnSyncTimer();
    }
    CJovBasicOle::OnTimer(id);
}

void CJovSeismoDetectorCtrl::OnSyncTimer() {
    KillTimer(kSyncTimer);
    AlignTimes();
    if (startAfterSync_) {
        startAfterSync_ = false;
        StartReading();
    }
}

// Runs on a timer and does more than clear: it notices when the channels stop or start passing the
// test, and stops or restarts the reading to match. The fault goes only when the channels, the
// power, the trigger and all three axes are in order.
void CJovSeismoDetectorCtrl::ClearFault() {
    if (!Active()) return;
    float f = 0;
    // With the frequency fault standing, the test runs silently; otherwise a missing axis would
    // raise its own fault and then the frequency fault again at each tick.
    if (!CheckChannels(&f, faultCode_ != seismo::kFaultFrequencies)) {
        if (!channelsRejected_ && faultCode_ == seismo::kFaultFrequencies) {
            channelsRejected_ = true;
            StopReading();
        }
        return;
    }
    const SensorChannel& p = channels_[kP];
    if (p.valid && p.usable && !p.dataOk) return;
    if (channelsRejected_) {
        ReStart();
        return;
    }
    if (!triggerBuilt_) return;
    for (int c = 0; c < kAxes; ++c)
        if (!channels_[static_cast<std::size_t>(c)].dataOk) return;
    if (faultCode_ != seismo::kFaultNone) SetFault(seismo::kFaultNone);
}

// Judges one second of the power channel per tick by its mean. Good or bad, the second is counted
// once and nextPowerTime_ moves on, so a backlog is worked off at one second per tick.
void CJovSeismoDetectorCtrl::WatchPower() {
    if (!Active() || !connected_) return;
    SensorChannel& p = channels_[kP];
    if (p.index >= 0) server_.GetChannelType(p.index);
    if (!p.valid || p.index < 0 || p.id == 0 || !p.usable) return;
    const auto n = static_cast<std::int32_t>(std::floor(server_.GetChannelFrequency(p.index)));
    if (n > 0 && static_cast<std::size_t>(n) > powerBuffer_.Count())
        powerBuffer_ = tv::ArrayView::NewFloats(static_cast<std::size_t>(n));
    if (n <= 0 || server_.KeepChannelInUse(p.index) == -1) {
        Debug(QStringLiteral("KeepChannelInUse(nChanP) = -1, Stop"));
        StopReading();
        OnClose();
        return;
    }
    if (!(server_.GetChannelTime(p.index) > nextPowerTime_)) return;
    const bool wasOk = p.dataOk;
    bool inRange = false;
    if (server_.GetData(p.index, 0, nextPowerTime_, n, powerBuffer_) == 0) {
        const auto samples = powerBuffer_.Floats().first(static_cast<std::size_t>(n));
        double sum = 0;
        for (float v : samples)
            sum += v;
        const double mean = sum / n;
        inRange =
            mean >= ImageFloat(Set::kSens, seismo::kMinValueP) && mean <= ImageFloat(Set::kSens, seismo::kMaxValueP);
    }
    // If 3 bad blocks were allowed, the fourth in a row would turn dataOk off. A failed read
    // counts as bad, and one good second starts the count anew. The cap keeps the counter from
    // growing without end.
    if (inRange) {
        p.dataOk = true;
        p.badBlocks = 0;
    } else if (++p.badBlocks > kBadBlocksAllowed) {
        p.badBlocks = kBadBlocksAllowed + 1;
        p.dataOk = false;
    }
    nextPowerTime_ += 1.0;
    // Only the change acts: the stop and the fault come once, and recovery rebuilds the reading
    // through ReStart.
    if (wasOk && !p.dataOk) {
        StopReading();
        SetFault(seismo::kFaultPower);
    } else if (!wasOk && p.dataOk) {
        ReStart();
    }
}

}  // namespace seismo_detector

JOV_COMPONENT(seismo_detector::CJovSeismoDetectorCtrl,
              {.progId = "JOV.SeismoDetector.1",
               .name = "Детектор УЛМАР",
               .group = jov::Group::Detector,
               .icon = "∿",
               .help = "Следит за трёхосевым сейсмическим датчиком: ежесекундные пиковые "
                       "ускорения, обнаружение и разбор событий с отбраковкой ложных, "
                       "неисправности и диагностика в виде структур, которые пишутся в журнал",
               .classId = "{2905CF67-5AB2-4E16-A7AE-D63B9501139C}"})
