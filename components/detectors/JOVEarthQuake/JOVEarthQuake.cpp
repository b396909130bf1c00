// The earthquake detector: it reads the three axes of one seismic sensor in half-second blocks, band-filters them,
// optionally turns the horizontal axes, and feeds an STA/LTA trigger; at an event's start it says so, at its end it
// hands the event's samples to the earthquake engine on its calculation thread and sends what the engine found.
// Several detectors of this library can decide as a group through a table that only they share.
#include "components/detectors/JOVEarthQuake/quake_detector.h"

namespace quake_detector {

// The order matters: the trigger and settings_ take their lengths from rate_ and block_, and
// Entry() has no valid index until the Join at the end.
void CJOVEarthQuakeCtrl::OnCreate() {
    EnableConnectToServer();
    SetNumberedCaption(QStringLiteral("Детектор землетрясений"));
    // The pin's number also sets its height on the left edge: numbers 1 to 4 give 0.2 to 0.8.
    const auto in = [this](Pin pin, jov::PinType type, const char* name, const char* text, bool flag) {
        AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 0.0f, static_cast<float>(pin) / 5.0f,
               jov::PinSide::Left, type, jov::kind::kInteger, flag, false);
    };
    // Outputs take their row apart from the pin number, since the numbers start at 5 and skip 15:
    // rows 1 to 17 lie at 1/18 to 17/18 of the height.
    const auto out = [this](Pin pin, float row, jov::PinType type, const char* name, const char* text, int kind) {
        AddPin(pin, QString::fromUtf8(name), QString::fromUtf8(text), 1.0f, row / 18.0f, jov::PinSide::Right, type,
               kind, true, true);
    };
    using T = jov::PinType;
    in(kChannelX, T::IN_POLYSIGNAL, "Канал X", "Имя канала компоненты X", false);
    in(kChannelY, T::IN_POLYSIGNAL, "Канал Y", "Имя канала компоненты Y", false);
    in(kChannelZ, T::IN_POLYSIGNAL, "Канал Z", "Имя канала компоненты Z", false);
    in(kOnOff, T::IN_BOOL, "Вкл/Выкл", "Включение/выключение детектора землетрясений", true);
    out(kEvent, 1, T::OUT_BOOL, "Да/нет", "Есть или нет событие", 0);
    out(kType, 2, T::OUT_SIGNAL, "Тип", "Тип события", 1);
    out(kMagnitude, 3, T::OUT_SIGNAL, "Магнитуда", "Магнитуда", 1);
    out(kPText, 4, T::OUT_STRING, "Р-фаза, tp", "Время вступления Р-фазы", 4);
    out(kSText, 5, T::OUT_STRING, "S-фаза, ts", "Время вступления S-фазы", 4);
    out(kDistance, 6, T::OUT_SIGNAL, "Дистанция", "Расстояние до гипоцентра", 1);
    out(kBearing, 7, T::OUT_SIGNAL, "Пеленг", "Пеленг, от 0 до 360 град.", 1);
    out(kDataX, 8, T::OUT_PARRAY, "Данные X", "Данные события по компоненте X", 101);
    out(kDataY, 9, T::OUT_PARRAY, "Данные Y", "Данные события по компоненте Y", 101);
    out(kDataZ, 10, T::OUT_PARRAY, "Данные Z", "Данные события по компоненте Z", 101);
    AddPropertyManagerPin();
    // Pin numbers go on at 16 here, after kDataZ at 14. The P, S and origin times each have two
    // outputs, a text and a date as a double.
    out(kOriginText, 11, T::OUT_STRING, "Начало, t0", "Начало события в очаге", 4);
    out(kPDate, 12, T::OUT_DOUBLE, "Р-фаза, tp", "Время вступления Р-фазы", 14);
    out(kSDate, 13, T::OUT_DOUBLE, "S-фаза, ts", "Время вступления S-фазы", 14);
    out(kOriginDate, 14, T::OUT_DOUBLE, "Начало, t0", "Начало события в очаге", 14);
    out(kPeriodX, 15, T::OUT_SIGNAL, "Tx", "Основной период по X", 1);
    out(kPeriodY, 16, T::OUT_SIGNAL, "Ty", "Основной период по Y", 1);
    out(kPeriodZ, 17, T::OUT_SIGNAL, "Tz", "Основной период по Z", 1);

    // Settings that count samples follow rate_ and are set again in ChangeRate. At the initial 100
    // Hz dt is 0.01 s and ThresholdZigZag is 100 samples, which is one second.
    settings_.sampleRate = static_cast<float>(rate_);
    settings_.dt = 1 / rate_;
    settings_.ThresholdZigZag = static_cast<int>(rate_);
    jov::channels::CreateServerControl(*this, server_, this, this, kServerControlId);
    settings_.server = &serverReads_;

    block_ = static_cast<int>(rate_ * kBlockDuration);
    for (int c = 0; c < 3; ++c) {
        // The filter gets the address of rate_, not its value, so ChangeRate and SetBandEdge only
        // have to call Init again.
        bands_[c].SetSampleRate(&rate_);
        bandReady_[c] = bands_[c].Init(fmin_, fmax_);
        blocks_[c] = tv::ArrayView::NewFloats(static_cast<std::size_t>(block_));
    }
    trigger_.SetThreshold(3.0f);
    trigger_.SetEndFactor(0.8f);
    // At 100 Hz the STA is 1000 samples and the LTA 19000, both within the window of kCapacity,
    // 50000 samples or 500 s. PreHistory becomes two STA lengths, 2000, and TimeAverage a fifth of
    // one, 200.
    const int sta = static_cast<int>(rate_ * 10), lta = static_cast<int>(rate_ * 190);
    (void)trigger_.Create(3, kCapacity, block_, sta, lta);
    settings_.staLength = sta;
    settings_.PreHistory = static_cast<int>(sta * 2.0);
    settings_.TimeAverage = static_cast<int>(sta * 0.2);

    groupIndex_ = Group().Join({.member = groupWork_, .sensorOk = sensorOk_});
}

void CJOVEarthQuakeCtrl::DoPropExchange(tv::PropExchange& px) {
    ExchangeBaseProperties(px, 0x10000);
    ClearExchangeBaseFlag();
    SetModifiedFlag();
}

void CJOVEarthQuakeCtrl::OnClose() {
    KillTimer(kDataTimer);
    KillTimer(kWatchTimer);
    KillTimer(kSyncTimer);
    // The calculation thread asks the server through serverReads_, so it is ended before the
    // connection is closed.
    calc_.reset();
    server_.Disconnect();
    CJovBasicOle::OnClose();
}

// The server is connected before Start, which asks it for the channels' frequencies at once.
void CJOVEarthQuakeCtrl::SetRunMode(bool run) {
    CJovBasicOle::SetRunMode(run);
    if (run) {
        server_.Connect();
        SetTimer(kWatchTimer, kTimerPeriod);
        if (activate_) Start();
    } else {
        server_.Disconnect();
        KillTimer(kWatchTimer);
        KillTimer(kDataTimer);
        KillTimer(kSyncTimer);
        // With the sync timer stopped nothing else would clear this flag, and OnTimer skips the
        // data timer's ticks while it is set.
        syncing_ = false;
    }
}

// A label is turned into a position in the server's list, -1 when it is not there. Detection
// starts only when all three axes have a position, so a new label on one axis restarts it for all
// three.
void CJOVEarthQuakeCtrl::RefreshData(const tv::Arrival& in) {
    if (in.pin >= kChannelX && in.pin <= kChannelZ && in.bits != jov::channels::kIgnoredChannel) {
        const auto& list = ChannelLists().newChannels;
        const int axis = in.pin - kChannelX;
        channels_[axis] = jov::detectors::FirstChannelPosition(in.label, list);
        // The id is kept beside the position because positions change when the list is renumbered;
        // FollowChannels finds the channel again by it.
        ids_[axis] = channels_[axis] >= 0 ? list[static_cast<std::size_t>(channels_[axis])].id : 0;
        if (activate_ && RunFlag() && std::ranges::all_of(channels_, [](int c) { return c >= 0; })) Start();
    } else if (in.pin == kOnOff && RunFlag()) {
        // Each nonzero value ends in Start, even when the detector is already on, so a repeated
        // "on" resets the outputs and begins detection anew.
        SetActivate(tv::VBool(in.AsInt() != 0));
    }
    CJovBasicOle::RefreshData(in);
}

void CJOVEarthQuakeCtrl::OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) {
    if (&child == server_.GetControl()) {
        // Event 1 also moves the axes to their new positions, and the times are read again after
        // it, as after events 3 and 4. The server's events stop here and do not reach the base
        // class.
        if (event == 1) FollowChannels();
        if (event == 1 || event == 3 || event == 4) SyncStartTime();
        return;
    }
    CJovBasicOle::OnChildEvent(child, event, args);
}

tv::LResult CJOVEarthQuakeCtrl::WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) {
    if (message == jov::detectors::kCalculationDone || message == jov::detectors::kCalculationFailed) {
        // The end of a calculation comes in as a message, so the outputs are sent from the
        // control's message handling and not from the calculation thread.
        OnResult(message == jov::detectors::kCalculationDone);
        return 0;
    }
    return CJovBasicOle::WindowProc(message, wParam, lParam);
}

void CJOVEarthQuakeCtrl::OnTimer(std::uint32_t id) {
    // Ticks that fall into the wait are dropped, not kept: nextBlock_ is about to be replaced by
    // ReadStartTime.
    if (id == kDataTimer && !syncing_) OnDataTimer();
    if (id == kSyncTimer) {
        // The timer would fire again, so it is stopped on its first tick to make a single wait of
        // it.
        KillTimer(kSyncTimer);
        syncing_ = false;
        ReadStartTime();
    }
    if (id == kWatchTimer) {
        if (std::ranges::all_of(channels_, [](int c) { return c < 0; }))
            server_.KeepChannelInUse(0);
        else
            for (int c : channels_)
                if (c >= 0) server_.KeepChannelInUse(c);
    }
    CJovBasicOle::OnTimer(id);
}

// Three outcomes: a lost channel stops the reading, a returned one needs a full Start because
// samples are missing from the window, and a mere renumbering changes only the positions and keeps
// the trigger's window.
void CJOVEarthQuakeCtrl::FollowChannels() {
    const auto [moved, wasGone, gone] = jov::detectors::FollowChannelIds(server_, ids_, channels_);
    if (!moved) return;
    if (gone) {
        KillTimer(kDataTimer);
        Entry().ready = false;
    } else if (wasGone) {
        if (activate_ && RunFlag()) Start();
    } else {
        settings_.channelX = channels_[0];
        settings_.channelY = channels_[1];
        settings_.channelZ = channels_[2];
    }
}

// Everything is stopped and cleared before the checks, so a return from one of them leaves the
// detector idle, with the data timer off, until the next Start.
void CJOVEarthQuakeCtrl::Start() {
    KillTimer(kDataTimer);
    ResetOutputs(true);
    warming_ = true;
    // In group work this is the flag shared by the group, so it is cleared for the other members
    // too.
    EventFlag() = false;
    QuakeGroupEntry& entry = Entry();
    entry = {.member = groupWork_, .sensorOk = sensorOk_};
    std::vector<int> set;
    for (int c : channels_)
        if (c >= 0) set.push_back(c);
    if (set.size() < 3) return;
    settings_.channelX = set[0];
    settings_.channelY = set[1];
    settings_.channelZ = set[2];
    trigger_.Reset();
    // The three rates must agree pair by pair, as two that each lie near a third may still differ
    // too much from each other. The range test is written as a negation so that NaN, which fails
    // every comparison, is refused too.
    const double rate = server_.GetChannelFrequency(set[0]);
    const double rateY = server_.GetChannelFrequency(set[1]), rateZ = server_.GetChannelFrequency(set[2]);
    // The rate is kept only once it has passed its checks, so that the next start rescales from a real one.
    if (!(rate <= 400 && rate >= 10) || !tv::WithinTolerance(rate, rateY) || !tv::WithinTolerance(rate, rateZ) ||
        !tv::WithinTolerance(rateY, rateZ))
        return;
    if (!tv::WithinTolerance<double>(rate, rate_)) ChangeRate(static_cast<float>(rate));
    // This sets syncing_ before the data timer starts; otherwise the first ticks would read blocks
    // at an old nextBlock_.
    SyncStartTime();
    eventStart_ = 0;
    SetTimer(kDataTimer, kTimerPeriod);
}

void CJOVEarthQuakeCtrl::ChangeRate(float rate) {
    // The ratio needs the old rate, so it is taken before rate_ is overwritten. From 100 to 200 Hz
    // it is 2: the window grows from 50000 to 100000 samples, an STA of 1000 to 2000, and a block
    // from 50 to 100.
    const double ratio = rate / rate_;
    const double oldRate = rate_;
    rate_ = rate;
    block_ = static_cast<int>(rate_ * kBlockDuration);
    for (int c = 0; c < 3; ++c) {
        if (bandReady_[c]) bandReady_[c] = bands_[c].Init(fmin_, fmax_);
        blocks_[c] = tv::ArrayView::NewFloats(static_cast<std::size_t>(std::max(block_, 1)));
    }
    (void)trigger_.SetBufferLength(std::max(static_cast<int>(trigger_.Capacity() * ratio), 1));
    trigger_.SetBlockSize(block_);
    trigger_.SetStaLength(std::max(static_cast<int>(trigger_.StaLength() * ratio), 1));
    trigger_.SetLtaLength(std::max(static_cast<int>(trigger_.LtaLength() * ratio), 1));
    settings_.sampleRate = rate_;
    settings_.dt = 1 / rate_;
    // Dividing by the old rate gives seconds, and the new rate turns them back into samples: 100
    // samples at 100 Hz become 50 at 50 Hz.
    settings_.ThresholdZigZag = static_cast<int>(settings_.ThresholdZigZag / oldRate * rate_);
}

void CJOVEarthQuakeCtrl::SyncStartTime() {
    syncing_ = true;
    SetTimer(kSyncTimer, jov::detectors::kResyncDelay);
}

// The channel that is furthest behind decides, so that all three have reached the starting point.
// Rounding up to a whole second puts blocks on half-second borders: a smallest time of 12.3 gives
// 13, and the first block, which ends at nextBlock_, is read at 13.5.
void CJOVEarthQuakeCtrl::ReadStartTime() {
    double smallest = std::numeric_limits<double>::infinity();
    for (int c : {settings_.channelX, settings_.channelY, settings_.channelZ}) {
        server_.KeepChannelInUse(c);
        smallest = std::min(smallest, server_.GetChannelTime(c));
    }
    nextBlock_ = std::ceil(smallest) + kBlockDuration;
}

}  // namespace quake_detector

// The progId and classId are the component's identity: whatever refers to it by either would not
// find it after a change.
JOV_COMPONENT(quake_detector::CJOVEarthQuakeCtrl,
              {.progId = "JOV.EarthQuakeCtrl.1",
               .name = "Детектор землетрясений",
               .group = jov::Group::Detector,
               .icon = "≋",
               .help = "Детектор землетрясений по трём осям сейсмического датчика: вступления P- "
                       "и S-волн, время в очаге, расстояние, магнитуда и основные периоды",
               .classId = "{87BEFD84-3CEC-46B6-BF37-BDCFE1599B8F}"})
