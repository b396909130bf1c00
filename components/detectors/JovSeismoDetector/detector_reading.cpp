// The station detector's reading: one block of one axis on the reader's side, and on the GUI thread each
// processed second's peaks and the events its trigger closes, queued for their analysis.
#include "components/detectors/JovSeismoDetector/seismo_detector.h"

namespace seismo_detector {

// Takes one block of one axis on the reader's side. It returns 0 only when a full set has been
// processed and its peaks and time lie ready in state_ for OnBlockProcessed; in all other cases
// there is nothing to post.
std::int32_t CJovSeismoDetectorCtrl::OnBlock(const det::BlockCall& call) {
    det::ChannelSlot& slot = call.slot;
    const int a = call.index;
    if (a < 0 || a >= kAxes) return det::kPostNothing;
    // After a failed read the buffer may still hold old samples. NaN replaces them, so that they
    // cannot pass for new ones, and the block is pushed all the same.
    if (slot.lastResult < 0) {
        const auto samples = slot.buffer.WritableFloats();
        std::fill(samples.begin(), samples.end(), std::numeric_limits<float>::quiet_NaN());
    }
    seismo::BlockRecord record =
        seismo::MakeBlockRecord(slot.timing.next, slot.lastResult, slot.Block(), state_.maxValue);
    SensorChannel& channel = channels_[static_cast<std::size_t>(a)];
    if (slot.lastResult == 0 && record.quality == 0) {
        channel.dataOk = true;
        channel.badBlocks = 0;
    } else if (++channel.badBlocks > kBadBlocksAllowed) {
        channel.badBlocks = kBadBlocksAllowed + 1;
        channel.dataOk = false;
    }
    // Posted again for each further bad block, as SetFault ignores a repeated code. The axes lie
    // three codes apart, so Z is the base plus 6.
    if (!channel.dataOk)
        tv::PostMessage(own_, kFaultMessage,
                        static_cast<tv::WParam>(seismo::kFaultBadChannelX) + 3 * static_cast<tv::WParam>(a));
    state_.synchronizer.Push(a, std::move(record));
    std::optional<seismo::BlockSet> set = state_.synchronizer.Collect();
    if (!set || state_.trigger == nullptr) return det::kPostNothing;
    if (set->quality != 0) {
        ReaderDebug(QStringLiteral("FunctionFirst: quality of SynchroResult = %1").arg(set->quality));
        return det::kPostNothing;
    }
    const auto outcome = state_.processor.Process(*set, *state_.trigger);
    if (outcome == seismo::BlockProcessor::kStarting &&
        state_.processor.StartSets() == seismo::BlockProcessor::kStartSets)
        ReaderDebug(QStringLiteral("FunctionFirst: end of start mode"));
    if (outcome != seismo::BlockProcessor::kProcessed) return det::kPostNothing;
    state_.blockTime = set->time;
    try {
        const jov::TimeStamp stamp = jov::TimeStamp::FromDate(det::ServerTimeToDate(server_, set->time));
        seismo::WritePeakAccel(state_.peak, state_.processor.Peaks(), stamp.Seconds(), stamp.Nanoseconds());
    } catch (const jov::Exception&) {
        seismo::WritePeakAccel(state_.peak, state_.processor.Peaks(), 0, 0);
    }
    return 0;
}

// What is taken from state_ and from the trigger's window must be read before SetConsumed, which
// releases the result to the reader; after it the code works with its own copies.
void CJovSeismoDetectorCtrl::OnBlockProcessed() {
    if (reader_ == nullptr || shut_) return;
    if (std::exchange(staleResult_, false) || state_.trigger == nullptr) {
        reader_->SetConsumed();
        return;
    }
    const det::CDetectorShiftSTA_LTA& trigger = *state_.trigger;
    std::copy(state_.peak.begin(), state_.peak.end(), peak_.Bytes().begin());
    jov::WriteU32(peak_.Bytes(), seismo::peak_accel::kSensorId, SensorId());
    schema::CloseStructure(peak_.Bytes());
    double blockDate = 0;
    try {
        blockDate = jov::TimeStamp::Read(peak_.Bytes().subspan(jov::kTimeStampOffset, jov::kTimeStampSize)).ToDate();
    } catch (const jov::Exception&) {
    }
    const int s = state_.processor.TriggerState();
    const int position = state_.processor.TriggerPosition();
    const std::array<float, 4> peaks = state_.processor.Peaks();
    const double t = state_.blockTime;
    const int length = trigger.Capacity();
    const int block = trigger.BlockSize();
    const int sta = trigger.StaLength();
    const int lta = trigger.LtaLength();

    // eventStart_ is a position in the trigger's window, and each new block shifts the samples
    // back by its own length. With a window of 3000, blocks of 100 and a start at 2775, an end
    // five seconds later gives 2775 - 500 = 2275, and 725 samples are queued. A start below 1 has
    // left the window: the event is too long.
    if (s == det::CDetectorShiftSTA_LTA::kEnded && eventPending_) {
        eventPending_ = false;
        eventStart_ -= block;
        const int d = length - eventStart_;
        if (eventStart_ < 1 || d < 1) {
            PrepareEvent(seismo::kLargeTime, blockDate);
            SendEventParam();
        } else if (!QueueEvent(t, eventStart_, d)) {
            PrepareEvent(seismo::kEventError, blockDate);
            SendEventParam();
        }
    }
    // In this mode the last sta + lta samples are queued every second, event or not: with 50 and
    // 1000 in a window of 3000, those from 1950 on.
    if (ImageUnsigned(Set::kSens, seismo::kNeedResult) != 0) {
        const int n = sta + lta;
        QueueEvent(t, length - n, n);
    }
    reader_->SetConsumed();

    if (s == det::CDetectorShiftSTA_LTA::kStarted) {
        eventPending_ = true;
        // The start is set back by the pre-history and one STA length: 2950 - 125 - 50 = 2775. It
        // counts in the window as it stands now, so the first shift comes with the next second.
        eventStart_ = position - preHistory_ - sta;
        PrepareEvent(seismo::kStartEvent, blockDate);
        SendEventParam();
    }
    if (s == det::CDetectorShiftSTA_LTA::kEnded) eventStart_ = 0;
    // An event that outgrows the window before it ends is given up here; with eventPending_
    // cleared, its later end is ignored.
    if (s == det::CDetectorShiftSTA_LTA::kNone && eventPending_) {
        eventStart_ -= block;
        if (eventStart_ < 0) {
            eventPending_ = false;
            PrepareEvent(seismo::kLargeTime, blockDate);
            LogStructure(event_.Bytes(), true);
        }
    }
    SendValue(kAccelX, HelpString(), peaks[0]);
    SendValue(kAccelY, HelpString(), peaks[1]);
    SendValue(kAccelZ, HelpString(), peaks[2]);
    LogStructure(peak_.Bytes(), true);
    SendStructure(kResults, peak_);
}

// Copies the samples, since the window goes on shifting, and queues nothing unless the range fits
// on all three axes.
bool CJovSeismoDetectorCtrl::QueueEvent(double end, int from, int count) {
    const det::CDetectorShiftSTA_LTA& trigger = *state_.trigger;
    // The samples span count - 1 intervals: 725 of them at 100 Hz begin 7.24 s before the end.
    EventNode node{det::SampleTime(end, count - 1, rate_), end, {}};
    for (int c = 0; c < kAxes; ++c) {
        const det::CShiftBufferSTA_LTA* channel = trigger.Channel(c);
        if (channel == nullptr) return false;
        const auto window = channel->Window().Samples();
        if (from < 0 || count <= 0 || static_cast<std::size_t>(from) + static_cast<std::size_t>(count) > window.size())
            return false;
        node.axes[static_cast<std::size_t>(c)].assign(window.begin() + from, window.begin() + from + count);
    }
    queue_.push_back(std::move(node));
    SetTimer(kCalcTimer, kCalcPeriod);
    return true;
}

}  // namespace seismo_detector
