// The earthquake detector's results: an event's analysis by the engine on the calculation thread, the merge of
// a group's results, and the outputs sent from them.
#include "components/detectors/JOVEarthQuake/quake_detector.h"

namespace quake_detector {

// Runs one event's analysis. The thread works on work_, a copy of settings_, so a property changed
// meanwhile does not reach a running calculation; work_ and eventAxes_ belong to it until calc_ is
// released in SendEventOutputs. HandOver calls this only while calc_ is null, and SendEventOutputs
// calls it for the next held event.
void CJOVEarthQuakeCtrl::StartCalculation(HeldEvent event) {
    // For a held event the next one may already be open. Its kInEvent has to stay, because
    // OnEventEnd hands over only from that state.
    if (Entry().state != kInEvent) Entry().state = kCalculating;
    settings_.DirResult.clear();
    if (settings_.NeedDTU) {
        tv::CDJovPath paths;
        if (paths.Create(this, this, kPathControlId)) settings_.DirResult = paths.GetPath(QStringLiteral("DirResult"));
        paths.Destroy();
    }
    work_ = settings_;
    // A dump folder that cannot be written fails at every run: only the first file not written is recorded.
    work_.dumpFailed = [this](const QString& text) {
        // exchange returns the old value, so just the first call gets through to PostFailure.
        if (!dumpFailureTold_.exchange(true)) PostFailure(text);
    };
    // work_.xyz only views these floats, so they live in members: the analysis outlasts this
    // method, and SendEventOutputs sends the same arrays afterwards.
    for (int c = 0; c < 3; ++c)
        eventAxes_[c] = tv::ArrayView::FromFloats(event.axes[c]);
    // HandOver cuts the three axes with one length, so the first one's size holds for all.
    work_.n = static_cast<int>(event.axes[0].size());
    work_.readTime = event.readTime;
    // The start comes from the event, not from settings_, where OnEventStart may already have
    // written that of a later event.
    work_.startSec = event.startSec;
    work_.startDate = event.startDate;
    for (int c = 0; c < 3; ++c)
        work_.xyz[static_cast<std::size_t>(c)] = eventAxes_[c].WritableFloats();
    calc_ = std::make_unique<jov::detectors::CThreadCalc>();
    calc_->Create(QStringLiteral("Поток Calc"), Handle(),
                  [this](std::stop_token) { return dq::AnalyseQuakeBlock(work_); });
    calc_->Resume();
}

// Stores the analysis in this detector's line of the group table first, since GroupMerge reads
// every member's result from there, this one's included.
void CJOVEarthQuakeCtrl::OnResult(bool done) {
    QuakeGroupEntry& entry = Entry();
    // An event that opened during the calculation keeps its state, or its end would find it gone.
    if (entry.state != kInEvent) entry.state = done ? kResultReady : kCalculationFailed;
    entry.eventType = work_.eventType;
    entry.magnitude = work_.magnitude;
    entry.distance = work_.distance;
    entry.pDate = work_.tpDate;
    entry.sDate = work_.tsDate;
    entry.originDate = work_.t0Date;
    entry.periods[0] = work_.periodX;
    entry.periods[1] = work_.periodY;
    entry.periods[2] = work_.periodZ;
    SendEventOutputs();
}

// Sends one event's results from work_ and then frees the calculation. When GroupMerge has no
// common result, nothing is sent and the entries keep their states, but the next held event still
// starts.
void CJOVEarthQuakeCtrl::SendEventOutputs() {
    if (GroupMerge()) {
        if (work_.eventType != -1) {
            SendValue(kType, HelpString(), static_cast<float>(work_.eventType));
            if (work_.eventType == dq::kWeakEvent || work_.eventType == dq::kStrongEvent) {
                SendValue(kMagnitude, HelpString(), work_.magnitude);
                SendValue(kDistance, HelpString(), work_.distance);
                SendArray(kDataX, HelpString(), eventAxes_[0], work_.nOut, jov::kind::kFloatArray);
                SendArray(kDataY, HelpString(), eventAxes_[1], work_.nOut, jov::kind::kFloatArray);
                SendArray(kDataZ, HelpString(), eventAxes_[2], work_.nOut, jov::kind::kFloatArray);
            } else {
                // Other types have no magnitude or distance; -1 replaces what an earlier event
                // left on these outputs.
                SendValue(kMagnitude, HelpString(), -1.0f);
                SendValue(kDistance, HelpString(), -1.0f);
            }
            SendDate(kPText, kPDate, work_.tpDate, work_.dt);
            SendDate(kSText, kSDate, work_.tsDate, work_.dt);
            SendDate(kOriginText, kOriginDate, work_.t0Date, 0.1);
            SendValue(kPeriodX, HelpString(), work_.periodX);
            SendValue(kPeriodY, HelpString(), work_.periodY);
            SendValue(kPeriodZ, HelpString(), work_.periodZ);
        }
        // A detector outside the group clears only its own entry, and an entry whose next event is already
        // open keeps it, with its start position, so that its end is still analysed.
        const auto clear = [](QuakeGroupEntry& e) {
            if (e.state != kInEvent) e.state = kIdle;
        };
        if (groupWork_) {
            for (QuakeGroupEntry& e : Group().entries)
                if (e.Counts() || &e == &Entry()) clear(e);
        } else {
            clear(Entry());
        }
    }
    // ProcessBlock shifts a start that is not 0 with each block. An open event still needs its own
    // for OnEventEnd.
    if (Entry().state != kInEvent) eventStart_ = 0;
    // Released only after the outputs have been sent from work_, and before the next start, which
    // fills work_ anew.
    calc_.reset();
    if (!held_.empty()) {
        HeldEvent event = std::move(held_.front());
        held_.pop_front();
        StartCalculation(std::move(event));
    }
}

// A date outside the open range from 0 to kOpenEnd, such as the end of an event still open, goes
// out as an empty text and 0.
void CJOVEarthQuakeCtrl::SendDate(Pin textPin, Pin datePin, double date, double resolution) {
    const bool valid = date > 0 && date < kOpenEnd;
    tv::TypedValue text =
        tv::TypedValue::FromText(valid ? jov::detectors::FormatDateTime(date, resolution) : QString(), 4);
    SendTypedValue(textPin, HelpString(), &text);
    SendDouble(datePin, HelpString(), 14, valid ? date : 0.0);
}

// Returns true at once for a detector working alone. In a group it overwrites the figures in work_
// with the merged ones, so SendEventOutputs reads the same place in both cases; the waveforms stay
// this detector's own. The lock is held throughout because members points into the shared entries.
bool CJOVEarthQuakeCtrl::GroupMerge() {
    if (!groupWork_) return true;
    GroupTable& group = Group();
    std::lock_guard lock(group.lock);
    std::vector<const QuakeGroupEntry*> members;
    for (const QuakeGroupEntry& e : group.entries)
        if (e.Counts()) members.push_back(&e);
    const std::optional<dq::QuakeMerge> merged = dq::MergeGroupResults(members);
    if (!merged) return false;
    work_.eventType = merged->eventType;
    work_.tpDate = merged->pDate;
    work_.tsDate = merged->sDate;
    work_.t0Date = merged->originDate;
    work_.magnitude = merged->magnitude;
    work_.distance = merged->distance;
    for (int c = 0; c < 3; ++c)
        work_.Period(c) = merged->periods[c];
    return true;
}

// OnEventStart passes false: it has just sent 1 to kEvent, and a 0 here would take that back.
void CJOVEarthQuakeCtrl::ResetOutputs(bool withEvent) {
    if (withEvent) SendValue(kEvent, HelpString(), 0, jov::kind::kInteger);
    for (Pin pin : {kType, kMagnitude, kDistance, kPeriodX, kPeriodY, kPeriodZ})
        SendValue(pin, HelpString(), 0.0f);
    tv::TypedValue empty = tv::TypedValue::FromText(QString(), 4);
    for (Pin pin : {kPText, kSText, kOriginText})
        SendTypedValue(pin, HelpString(), &empty);
    for (Pin pin : {kPDate, kSDate, kOriginDate})
        SendDouble(pin, HelpString(), 14, 0.0);
}

}  // namespace quake_detector
