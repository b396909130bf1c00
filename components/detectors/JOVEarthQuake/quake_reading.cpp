// The earthquake detector's reading: the half-second blocks of its three axes, filtered and turned, through its
// trigger, and the events that the trigger opens and closes, handed over for their analysis.
#include "components/detectors/JOVEarthQuake/quake_detector.h"

namespace quake_detector {

void CJOVEarthQuakeCtrl::OnDataTimer() {
    const std::int32_t axes[3] = {settings_.channelX, settings_.channelY, settings_.channelZ};
    for (std::int32_t c : axes) {
        server_.KeepChannelInUse(c);
        if (!(server_.GetChannelTime(c) >= nextBlock_)) return;  // tried again on the next tick
    }
    bool read = block_ > 0;
    for (int c = 0; c < 3 && read; ++c)
        read = server_.GetData(axes[c], 0, nextBlock_, block_, blocks_[c]) == 0;
    if (read) ProcessBlock();
    nextBlock_ += kBlockDuration;  // a block that failed is lost
}

void CJOVEarthQuakeCtrl::ProcessBlock() {
    rotation_.Rotate(blocks_[0].WritableFloats().data(), blocks_[1].WritableFloats().data(),
                     static_cast<std::size_t>(block_));
    std::span<const float> spans[3];
    for (int c = 0; c < 3; ++c) {
        const std::span<float> data = blocks_[c].WritableFloats().first(static_cast<std::size_t>(block_));
        // A sample that is not a number would stay in the filters' state for ever: it counts as 0.
        for (float& v : data)
            if (!std::isfinite(v)) v = 0;
        bands_[c].Filtration(data.data(), block_);
        spans[c] = data;
    }
    int transition = -1;
    const int result = trigger_.Process(spans, &transition);
    if (result == CDetectorShiftSTA_LTA::kStarted && sensorOk_) OnEventStart(transition);
    if (result == CDetectorShiftSTA_LTA::kEnded && sensorOk_) OnEventEnd(transition);
    if (eventStart_ != 0) eventStart_ -= block_;
    if (warming_ && trigger_.Channel(0) != nullptr && trigger_.Channel(0)->ReadyFlag()) {
        warming_ = false;
        Entry().ready = true;
    }
}

double CJOVEarthQuakeCtrl::PositionTime(int position) const {
    return jov::detectors::SampleTime(nextBlock_, trigger_.Capacity() - 1 - position, rate_);
}

void CJOVEarthQuakeCtrl::OnEventStart(int position) {
    QuakeGroupEntry& entry = Entry();
    entry.started = true;
    entry.state = kInEvent;
    eventStart_ = position - settings_.PreHistory - settings_.staLength;
    settings_.startSec = PositionTime(eventStart_);
    const double start = server_.GetServerStartTime();
    const double d0 = start > 0 ? jov::detectors::LocalOleDate(std::floor(start)) : 0;
    settings_.startDate = settings_.startSec / 86400.0 + d0;
    entry.startDate = settings_.startDate;
    entry.endDate = kOpenEnd;
    entry.pDate = 0;
    entry.sDate = kNoEnd;
    bool declare;
    {
        GroupTable& group = Group();
        std::lock_guard lock(group.lock);
        declare = GroupStartCheckLocked();
        if (declare) EventFlag() = true;
    }
    if (declare) {
        SendValue(kEvent, HelpString(), 1, jov::kind::kInteger);
        ResetOutputs(false);
    }
}

bool CJOVEarthQuakeCtrl::GroupStartCheckLocked() {
    if (!groupWork_) return true;
    if (!sensorOk_) return false;
    return std::ranges::all_of(Group().entries, [](const QuakeGroupEntry& e) { return !e.Counts() || e.started; });
}

void CJOVEarthQuakeCtrl::OnEventEnd(int position) {
    QuakeGroupEntry& entry = Entry();
    if (entry.state == kInEvent && EventFlag()) {
        const int length = position - eventStart_;
        // The checks go in this order, so an event both short and too long for the buffer counts as short.
        if (position < 0 || eventStart_ < 0)
            entry.state = kTooLong;  // NOLINT(bugprone-branch-clone)
        else if (length < settings_.PreHistory + settings_.staLength)
            entry.state = kTooShort;
        else if (trigger_.Capacity() < length)
            entry.state = kTooLong;
        else
            HandOver(position, length);
    }
    entry.started = false;
    EventFlag() = false;
    if (groupWork_) {
        GroupTable& group = Group();
        std::lock_guard lock(group.lock);
        if (std::ranges::any_of(group.entries, [](const QuakeGroupEntry& e) { return e.Counts() && e.started; })) {
            group.groupEvent = true;
            return;
        }
    }
    SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
    if (groupWork_) {
        const auto& entries = Group().entries;
        const auto all = [&entries](int state) {
            return std::ranges::all_of(entries,
                                       [state](const QuakeGroupEntry& e) { return !e.Counts() || e.state == state; });
        };
        if (all(kTooShort))
            SendValue(kType, HelpString(), 5.0f);
        else if (all(kTooLong))
            SendValue(kType, HelpString(), 6.0f);
    } else if (sensorOk_ && (entry.state == kTooShort || entry.state == kTooLong)) {
        SendValue(kType, HelpString(), static_cast<float>(entry.state));
    }
}

void CJOVEarthQuakeCtrl::HandOver(int position, int length) {
    HeldEvent event;
    event.readTime = nextBlock_ - static_cast<double>(trigger_.Capacity() - position) / rate_;
    event.startSec = settings_.startSec;
    event.startDate = settings_.startDate;
    for (int c = 0; c < 3; ++c) {
        const auto window = trigger_.Channel(c)->Window().Samples();
        event.axes[c].assign(window.begin() + eventStart_, window.begin() + eventStart_ + length);
    }
    Entry().endDate = Entry().startDate + length / 86400.0 / rate_;
    Entry().state = kCalculating;
    // One calculation at a time: events that end during another wait, in order, until those results are sent.
    if (calc_ != nullptr) {
        held_.push_back(std::move(event));
        return;
    }
    StartCalculation(std::move(event));
}

}  // namespace quake_detector
