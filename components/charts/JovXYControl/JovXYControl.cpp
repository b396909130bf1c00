// The XYZ oscilloscope: three channels of the measurement server, chosen by name, drawn against each other or
// against time on the hosted XY plotter. While the project runs, a worker follows the channels' server time and
// reads one block of each whenever all three have data up to the read time; the GUI thread hands each whole block
// to the plotter, and a pulse writes the block on screen to a result file.
#include "base/component.h"
#include "components/array/common/result_file.h"
#include "components/charts/common/xy_plotter_host.h"
#include "platform/files/numbers.h"
#include "platform/files/text_files.h"
#include "platform/files/value_format.h"
#include "platform/window/clock.h"
#include "platform/window/messages.h"
#include "platform/window/post.h"
#include "platform/window/worker.h"
#include "suite/clients/ostrel.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

using namespace jov::charts;

// The samples of one block of a channel, at most.
constexpr std::int32_t kBlockCapacity = 100000;
constexpr int kServerControlId = 1000;
constexpr std::uint32_t kStoppedPoll = 1;  // keeps the server's channel 0 in use while stopped
// The timer only posts kChannelPoll; the request to the server is made when WindowProc handles
// that message.
constexpr std::uint32_t kTicker = 2;       // asks for the chosen channels about once a second
constexpr tv::Message kChannelPoll = tv::UserMessage(1000);
constexpr tv::Message kBlockReady = tv::UserMessage(1001);

// Single-precision 0.1 widened, as the block arithmetic has always used it.
const double kTenth = static_cast<double>(0.1f);

using Blocks = std::array<tv::ArrayView, 3>;

// Each array has the full capacity from the start, 100000 floats or 400 kB, so a block of any
// permitted size fits and sets can change hands by swapping instead of copying or allocating.
Blocks NewBlocks() {
    return {tv::ArrayView::NewFloats(kBlockCapacity), tv::ArrayView::NewFloats(kBlockCapacity),
            tv::ArrayView::NewFloats(kBlockCapacity)};
}

}  // namespace

// Three sets of blocks circulate. The worker fills its own set and swaps it with pending_ under
// mutex_, then posts kBlockReady; the GUI thread swaps pending_ with shown_ and draws from that.
// So the worker never writes into the block on screen, and a slow GUI thread skips blocks instead
// of holding up the reading. Settings go the other way: setters and pins change them under mutex_,
// and the worker takes a fresh copy on every pass.
class CJovXYControlCtrl final : public CXYPlotterComponent {
public:
    static void Describe(tv::Members<CJovXYControlCtrl>& m) {
        using C = CJovXYControlCtrl;
        DescribeXYShared(m, 1, 15);
        m.Property(8, "FreqRange", "Частотный диапазон: частота опроса каналов", &C::GetFreqRange, &C::SetFreqRange);
        m.Property(11, "Update", "Обновление графика: \"1 c\" или \"0.1 с\"", &C::GetUpdate, &C::SetUpdate);
        m.Property(12, "Interval", "Длина одного блока, с", &C::GetInterval, &C::SetInterval);
        m.Property(13, "Tstart", "Начало отображения по оси времени", &C::GetTstart, &C::SetTstart);
        m.Property(14, "Tinterval", "Интервал отображения по оси времени", &C::GetTinterval, &C::SetTinterval);
        m.Method(21, "CopyPicture", "Копировать рисунок в буфер обмена", &C::CopyPicture);
        m.Method(22, "CopyData", "Копировать данные в буфер обмена", &CXYPlotterComponent::CopyData);
        m.Property(23, "FileName", "Имя файла для сохранения результатов", &C::GetFileName, &C::SetFileName);
        m.Property(24, "Activate", "Состояние работы: чтение блоков включено", &C::GetActivate, &C::SetActivate);
    }

    CJovXYControlCtrl() : shown_(NewBlocks()), pending_(NewBlocks()) {}
    // The worker's loop uses this object, so it must have ended before any part of the object is
    // destroyed, even if OnClose did not run.
    ~CJovXYControlCtrl() override { worker_.Stop(); }

    QString GetFreqRange() {
        const QStringList list = FreqRangeList();
        const std::int32_t d = Locked().freqRange;
        // The index may come from a stored project, so it is checked against the list; one outside
        // it reads as an empty text.
        return d >= 0 && d < list.size() ? list[d] : QString();
    }
    void SetFreqRange(QString text) {
        // The texts follow the current rate of channel 0, so a text matches only while that rate
        // is the same. One that is not found selects range 0, the undivided rate.
        const qsizetype at = FreqRangeList().indexOf(text);
        {
            // The inner block releases the mutex before LimitInterval, which locks it again: a
            // std::mutex must not be locked twice by the same thread.
            std::lock_guard lock(mutex_);
            freqRange_ = at < 0 ? 0 : static_cast<std::int32_t>(at);
        }
        LimitInterval();
        SetModifiedFlag();
    }
    QString GetUpdate() const { return update_ != 0 ? QStringLiteral("1 c") : QStringLiteral("0.1 с"); }
    void SetUpdate(QString text) {
        std::lock_guard lock(mutex_);
        // The comparison is exact. Any text other than this one, even one that merely looks the
        // same, selects the one-second update.
        update_ = text == QStringLiteral("0.1 с") ? 0 : 1;
        SetModifiedFlag();
    }
    float GetInterval() { return Locked().interval; }
    void SetInterval(float v) {
        {
            std::lock_guard lock(mutex_);
            interval_ = v;
        }
        LimitInterval();
        plotter_.Put(kXYTimeStart, 0.0f);
        // LimitInterval may have changed the value, so the plotter gets the bounded interval and
        // not v.
        plotter_.Put(kXYTimeEnd, Locked().interval);
        SetModifiedFlag();
    }
    float GetTstart() {
        // The plotter's own value is taken when there is one, because the view can differ there
        // from the value set last.
        if (plotter_.Exists()) tStart_ = static_cast<float>(plotter_.GetDouble(kXYTStart));
        return tStart_;
    }
    void SetTstart(float v) {
        tStart_ = v;
        // The start is fitted to the length only once a length has been set, otherwise it would be
        // cut against a length nobody chose. With interval 1 and length 0.4, a start of 0.8
        // becomes 0.6; if the length exceeds the interval, the result is negative and becomes 0.
        if (tIntervalSet_) {
            const float interval = Locked().interval;
            if (interval < tInterval_ + tStart_) tStart_ = interval - tInterval_;
            if (tStart_ < 0) tStart_ = 0;
        }
        PutTimeView();
        tStartSet_ = true;
        SetModifiedFlag();
    }
    float GetTinterval() {
        if (plotter_.Exists()) tInterval_ = static_cast<float>(plotter_.GetDouble(kXYTLength));
        return tInterval_;
    }
    void SetTinterval(float v) {
        tInterval_ = v;
        // The mirror image of SetTstart: here the start stands and the length gives way. With
        // interval 1 and start 0.7, a length of 0.5 becomes 0.3. The floor of 0.001 keeps the view
        // from shrinking to nothing when the start lies at or past the end.
        if (tStartSet_) {
            const float interval = Locked().interval;
            if (interval < tStart_ + tInterval_) tInterval_ = interval - tStart_;
            if (tInterval_ < 0.001f) tInterval_ = 0.001f;
        }
        PutTimeView();
        tIntervalSet_ = true;
        SetModifiedFlag();
    }
    void CopyPicture() {
        plotter_.Call(kXYCopyPicture);
        SetModifiedFlag();
    }
    tv::VBool GetActivate() { return tv::VBool(Locked().on != 0); }
    void SetActivate(tv::VBool on) {
        std::lock_guard lock(mutex_);
        // This does not stop the worker: while off, it keeps its channels in use and moves the
        // read time along, but reads no blocks.
        on_ = on ? 1 : 0;
        SetModifiedFlag();
    }

private:
    enum Pin { kX = 1, kY, kZ, kOnOff, kWrite };

    // What the worker reads of the settings, taken together.
    struct Settings {
        std::array<std::int32_t, 3> channels;
        std::int32_t freqRange, update, on, mismatch;
        float interval;
        double readTime;
    };
    // Copies the settings under one short lock, so the values belong together and callers can talk
    // to the server without holding the mutex. Must not be called with mutex_ held. The braces
    // fill Settings by position, so their order has to follow its declaration.
    Settings Locked() {
        std::lock_guard lock(mutex_);
        return {channels_, freqRange_, update_, on_, mismatch_, interval_, readTime_};
    }

    void OnCreate() override {
        EnableConnectToServer();
        SetNumberedCaption(QStringLiteral("XYZ осциллограф"));
        ApplyStandardSize(115, 100, 160, 140, true);
        using jov::PinType;
        AddPin(jov::Input(kX, PinType::IN_POLYSIGNAL, "Канал X", "Имя канала X").At(1.f / 6).Kind(jov::kind::kInteger));
        AddPin(jov::Input(kY, PinType::IN_POLYSIGNAL, "Канал Y", "Имя канала Y").At(1.f / 3).Kind(jov::kind::kInteger));
        AddPin(jov::Input(kZ, PinType::IN_POLYSIGNAL, "Канал Z", "Имя канала Z").At(1.f / 2).Kind(jov::kind::kInteger));
        AddPin(jov::Input(kOnOff, PinType::IN_BOOL, "Вкл\\Выкл", "Включение осциллографа")
                   .At(2.f / 3)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Input(kWrite, PinType::IN_BOOL, "Запись", "Сохранить запись в файл")
                   .At(5.f / 6)
                   .Kind(jov::kind::kInteger));
        AddPropertyManagerPin();
        // The server and the timers are set up before the plotter, so an instance that gets no
        // plotter still has them.
        server_.Create(this, this, kServerControlId, {}, true);
        server_.Connect();
        // A component begins stopped, so the poll for channel 0 starts here; SetRunMode removes
        // and restores it.
        SetTimer(kStoppedPoll, 100);
        SetTimer(kTicker, 1000);
        if (!CreatePlotter()) return;
        PutAllColours();
        plotter_.Put(kXYSystem, system_);
        plotter_.Put(kXYGridKind, gridKind_);
        plotter_.Put(kXYPersistent, tv::VBool(true));
        // From here on the plotter is brought to the settings the members hold at this point.
        PutOuterLimits(interval_);
        plotter_.Put(kXYSmallest, 0.000001f);
        PutViewStarts();
        plotter_.Put(kXYTStart, tStart_);
        PutViewLengths();
        plotter_.Put(kXYTLength, tInterval_);
        Layout();
    }

    void OnClose() override {
        // The worker calls the server: it ends before the server goes.
        StopAcquisition();
        if (server_.HasWindow()) server_.Disconnect();
        server_.Destroy();
        CXYPlotterComponent::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        {
            // The worker may be reading these fields, so the whole group is exchanged under the
            // lock. The views and time settings after it are not read by the worker and need none.
            std::lock_guard lock(mutex_);
            ExchangeColours(px);
            px.Exchange(QStringLiteral("Обновление графика"), update_);
            px.Exchange(QStringLiteral("Частотный диапазон"), freqRange_);
            px.Exchange(QStringLiteral("Интервал"), interval_);
            // The channels are kept as positions in the channel list, not as names or ids.
            px.Exchange(QStringLiteral("Первый канал"), channels_[0]);
            px.Exchange(QStringLiteral("Второй канал"), channels_[1]);
            px.Exchange(QStringLiteral("Третий канал"), channels_[2]);
            // on_ holds whatever integer the pin delivered; the project stores just on or off, so
            // a 5 comes back as 1.
            bool on = on_ != 0;
            px.Exchange(QStringLiteral("Состояние работы"), on, on);
            on_ = on ? 1 : 0;
        }
        ExchangeViews(px);
        px.Exchange(QStringLiteral("Начало отображения по оси времени"), tStart_);
        px.Exchange(QStringLiteral("Интервал отображения по оси времени"), tInterval_);
        px.Exchange(QStringLiteral("Имя файла для сохранения результатов"), fileName_);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void PutTimeView() const {
        plotter_.Put(kXYTLength, tInterval_);
        plotter_.Put(kXYTStart, tStart_);
    }

    // The texts of the five frequency ranges, from the rate of the server's channel 0.
    QStringList FreqRangeList() {
        const double f0 = server_.GetChannelFrequency(0);
        QStringList list;
        // The position in this list is the power of ten by which the rate is divided. A rate of
        // 20000 gives 20000, 2000, 200, 20 and 2 for ranges 0 to 4.
        for (double div : {1.0, 10.0, 100.0, 1000.0, 10000.0})
            list << tv::FormatFixed(f0 / div, 3);
        return list;
    }

    // Re-checks the three rates and bounds the interval so that a block holds at least ten samples and no more than
    // the server delivers at once or a block array holds.
    void LimitInterval() {
        // Works from a copy and asks the server without the lock; the mutex is taken only to store
        // the results. Callers must not hold it.
        const Settings s = Locked();
        const float fx = server_.GetChannelFrequency(s.channels[0]);
        const float fy = server_.GetChannelFrequency(s.channels[1]);
        const float fz = server_.GetChannelFrequency(s.channels[2]);
        // Comparing X with Y and Y with Z covers all three. A mismatch makes the worker skip
        // reading, because samples of different rates cannot be paired by index.
        const bool mismatch = tv::BeyondTolerance(fx, fy) || tv::BeyondTolerance(fy, fz);
        const std::int32_t h = server_.GetSampleLimit() / 2;
        // The sample rate of a block: the X channel's rate divided by ten once for each range
        // step.
        const double r = std::pow(kTenth, s.freqRange) * fx;
        std::lock_guard lock(mutex_);
        // Stored ahead of the early return, so the mismatch is up to date even when the interval
        // cannot be bounded.
        mismatch_ = mismatch ? 1 : 0;
        // Without a rate or a sample limit there is nothing to bound by: the interval stays.
        if (!(r > 0) || h <= 0) return;
        // With 1000 samples a second and a server limit of 100000, h is 50000 and the longest
        // interval is 50 s; ten samples take 0.01 s, which is the shortest.
        const float longest = static_cast<float>((h > kBlockCapacity ? kBlockCapacity : h) / r);
        const float shortest = std::max(static_cast<float>(10 / r), 0.001f);
        if (shortest > interval_) interval_ = shortest;
        // Applied last, so if the two bounds contradict each other the upper one wins and a block
        // still fits its array.
        if (interval_ > longest) interval_ = longest;
    }

    // Samples in one block at the rate of the moment, never more than a block array holds.
    std::int32_t BlockSize(const Settings& s) {
        // Rate 10000, range 2 and interval 0.5 give 50 samples. kTenth lies slightly above 0.1, so
        // the product comes out a little over 50 and truncation does not lose a sample.
        const double n = std::pow(kTenth, s.freqRange) * server_.GetChannelFrequency(s.channels[0]) * s.interval;
        // The conversion saturates and the clamp follows, so an oversized product ends at the
        // capacity and a negative one at 0.
        return std::clamp(tv::TruncateToInt32Saturated(n), 0, kBlockCapacity);
    }

    // Null for a position outside the list, which a stored project may hold once the server's
    // channels differ.
    const jov::ChannelRecord* ChannelAt(std::int32_t index) const {
        const auto& list = ChannelLists().newChannels;
        return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                           : nullptr;
    }
    // "name = %f unit": the channel's name and unit as text inside the plotter's format.
    QString AxisLabel(std::int32_t index) const {
        const jov::ChannelRecord* c = ChannelAt(index);
        // Percent signs in names and units are escaped, because only the %f in the middle is meant
        // as a conversion. Without a channel the label is just " = %f ".
        return (c ? tv::EscapePercent(c->name) : QString()) + QStringLiteral(" = %f ") +
               (c ? tv::EscapePercent(c->unit) : QString());
    }

    void StartAcquisition() {
        // Must come first: the block size sent to the plotter below depends on the bounded
        // interval.
        LimitInterval();
        {
            std::lock_guard lock(mutex_);
            // Reading begins at the X channel's present time, so a new run does not work through
            // older data.
            readTime_ = server_.GetChannelTime(channels_[0]);
        }
        const Settings s = Locked();
        const float fx = server_.GetChannelFrequency(s.channels[0]);
        plotter_.Put(kXYPoints, BlockSize(s));
        // Seconds between two samples of a block: at rate 10000 and range 1 it is 10 / 10000 =
        // 0.001.
        plotter_.Put(kXYStep, static_cast<float>(std::pow(10.0, s.freqRange) / fx));
        plotter_.Call(kXYLabelX, {AxisLabel(s.channels[0])});
        plotter_.Call(kXYLabelY, {AxisLabel(s.channels[1])});
        plotter_.Call(kXYLabelZ, {AxisLabel(s.channels[2])});
        plotter_.Call(kXYLabelT, {QStringLiteral("Время = %.6f с")});
        // Set before the thread starts, since the loop tests it on entry and would end at once.
        acquiring_ = true;
        worker_.Start([this](std::stop_token stop) { AcquisitionLoop(stop); });
    }

    void StopAcquisition() {
        // Clearing the flag first lets the loop finish on its own check as well as on the stop
        // request.
        acquiring_ = false;
        worker_.Stop();
    }

    // The worker: reads a block of each channel whenever all three have data up to the read time.
    void AcquisitionLoop(std::stop_token stop) {
        Blocks work = NewBlocks();
        while (acquiring_ && !stop.stop_requested()) {
            // A new copy on each pass, so a changed channel, range or interval takes effect with
            // the next block and cannot change in the middle of one.
            Settings s = Locked();
            bool ok = true;
            for (std::int32_t channel : s.channels) {
                // Requested on every pass, even when no block is due or reading is off.
                if (server_.HasWindow()) server_.KeepChannelInUse(channel);
                // One channel that lags behind holds back all three, because the blocks must cover
                // the same stretch of time.
                if (server_.GetChannelTime(channel) < s.readTime) ok = false;
            }
            if (ok) {
                // With rates that differ or the switch off nothing is read, but the read time
                // below still advances, so reading resumes near the present and not with a
                // backlog.
                if (s.mismatch == 0 && s.on != 0) {
                    const std::int32_t m = BlockSize(s);
                    // A block the server did not deliver whole is not handed on: the buffers still hold an earlier
                    // block, which the plotter would show as this one.
                    bool delivered = server_.HasWindow();
                    // Zero from GetData means success; the first failure ends the loop, and the
                    // partly filled set stays with the worker to be overwritten.
                    for (std::size_t i = 0; i < 3 && delivered; ++i)
                        delivered = server_.GetData(s.channels[i], s.freqRange, s.readTime, m, work[i]) == 0;
                    if (delivered) {
                        {
                            std::lock_guard lock(mutex_);
                            // Swapping exchanges the sets without copying samples. If the GUI
                            // thread has not taken the previous pending block, it returns to the
                            // worker here and is replaced by the newer one.
                            std::swap(work, pending_);
                            pendingCount_ = m;
                            hasPending_ = true;
                        }
                        // Posted after the lock is released, and only as a signal: the block
                        // itself waits in pending_, so the thread is not held up by drawing.
                        tv::PostMessage(Handle(), kBlockReady);
                    }
                }
                // The read time moves by the update period and not by the block length. With an
                // interval of 2 s and an update of 1 s, neighbouring blocks share one second. A
                // block that was not delivered is passed over and not asked for again.
                std::lock_guard lock(mutex_);
                // Unless a server event moved it meanwhile.
                if (readTime_ == s.readTime) readTime_ += s.update == 1 ? 1.0 : static_cast<double>(0.1f);
            }
            // Limits the checks to about fifty a second, and a false result, on a stop request,
            // ends the loop.
            if (!tv::Worker::Wait(stop, std::chrono::milliseconds(20))) break;
        }
    }

    // On the GUI thread: the newest whole block goes to the plotter and becomes the block on screen.
    void TakeBlock() {
        {
            std::lock_guard lock(mutex_);
            // Two blocks may be announced before the first message is handled. The first message
            // then takes the newer block, and the second finds nothing here.
            if (!hasPending_) return;
            // The set shown until now goes back into circulation through pending_; the lock ends
            // right after, so the plotter is called without holding up the worker.
            std::swap(shown_, pending_);
            shownCount_ = pendingCount_;
            hasPending_ = false;
        }
        if (plotter_.GetInt(kXYPoints) != shownCount_) plotter_.Put(kXYPoints, shownCount_);
        // The arrays are always of full capacity, so each is cut to the samples of this block.
        plotter_.Call(kXYBlocks, {shown_[0].WithCount(static_cast<std::size_t>(shownCount_)),
                                  shown_[1].WithCount(static_cast<std::size_t>(shownCount_)),
                                  shown_[2].WithCount(static_cast<std::size_t>(shownCount_))});
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        plotter_.Enable(run);
        if (run) {
            // In run mode the worker keeps the chosen channels in use, so the poll of channel 0 is
            // needed only while stopped.
            KillTimer(kStoppedPoll);
            if (IsOperatorInstance()) StartAcquisition();
            return;
        }
        SetTimer(kStoppedPoll, 100);
        StopAcquisition();
        if (plotter_.Exists()) {
            // Takes over the time view the plotter ended with, so that it is the one stored and
            // sent again later.
            tStart_ = static_cast<float>(plotter_.GetDouble(kXYTStart));
            tInterval_ = static_cast<float>(plotter_.GetDouble(kXYTLength));
            ReadBackView();
        }
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kX:
            case kY:
            case kZ:
                // The three pin ids follow one another, so the difference is the index into
                // channels_: 0 for X, 1 for Y, 2 for Z.
                SelectChannel(in.pin - kX, in.label);
                break;
            case kOnOff: {
                std::lock_guard lock(mutex_);
                // The raw integer is kept, and any non-zero value counts as on.
                on_ = in.AsInt();
                break;
            }
            case kWrite:
                if (RunFlag() && IsOperatorInstance() && in.bits != 0) {
                    const QString path = ResultFileToWrite(*this, fileName_, QStringLiteral("xyzosc.dtu"));
                    if (!path.isEmpty()) WriteResultFile(path);
                }
                break;
            default:
                break;
        }
        CJovBasicOle::RefreshData(in);
    }

    // A list of names separated by ";": the first names the channel, found in the channel list ignoring case; a name
    // that the list does not hold chooses nothing.
    void SelectChannel(int axis, const QString& text) {
        // Empty parts are dropped, so ";;A;B" selects A; a text without any name leaves the
        // channel as it was.
        const QStringList names = text.split(u';', Qt::SkipEmptyParts);
        if (names.isEmpty()) return;
        const auto& list = ChannelLists().newChannels;
        std::optional<std::int32_t> id;
        for (const jov::ChannelRecord& c : list)
            if (c.name.compare(names.front(), Qt::CaseInsensitive) == 0) {
                id = c.id;
                break;
            }
        if (!id) return;
        {
            std::lock_guard lock(mutex_);
            // The id found by name is turned back into a position, which is what channels_ holds.
            // Should several entries share the id, the last one is taken.
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].id == *id) channels_[static_cast<std::size_t>(axis)] = static_cast<std::int32_t>(i);
        }
        // The new channel may have another rate, so the mismatch and the interval bounds are
        // worked out again, after the lock has been released.
        LimitInterval();
    }

    // Runs on the GUI thread, which alone swaps shown_, so the block cannot change while it is
    // being written.
    void WriteResultFile(const QString& path) {
        const Settings s = Locked();
        const double r = static_cast<float>(std::pow(kTenth, s.freqRange) * server_.GetChannelFrequency(s.channels[0]));
        QString names[3], units[3];
        for (std::size_t i = 0; i < 3; ++i) {
            names[i] = server_.GetChannelName(s.channels[i]);
            units[i] = server_.GetChannelUnit(s.channels[i]);
        }
        // The upper frequency in the header is half the sample rate, the highest that sampling can
        // represent: 1000 samples a second give 500.
        QString text = jov::array::ResultFileHeader(
            QStringLiteral("Временная реализация сигнала\n%1+%2+%3\nЧастотный диапазон - от 0Гц до %4Гц")
                .arg(names[0], names[1], names[2], tv::FormatFixed(static_cast<float>(r / 2))),
            tv::Clock::WallNow().toLocalTime());
        text += QStringLiteral("Время\t%1\t%2\t%3\n").arg(names[0], names[1], names[2]);
        text += QStringLiteral("с\t%1\t%2\t%3\n").arg(units[0], units[1], units[2]);
        // The block on screen, whole: the worker never writes into it.
        const std::size_t n = static_cast<std::size_t>(std::max(0, shownCount_));
        const auto x = shown_[0].Floats(), y = shown_[1].Floats(), z = shown_[2].Floats();
        // Bounded by the array as well as by the count; before the first block the count is 0 and
        // only the header is written.
        for (std::size_t i = 0; i < n && i < x.size(); ++i) {
            // The time column starts at 0 for each block: at 1000 samples a second, row 250 gets
            // 0.25. Without a rate it stays 0 and does not divide by zero.
            const double row[] = {r > 0 ? static_cast<float>(static_cast<double>(i) / r) : 0.0, x[i], y[i], z[i]};
            jov::array::AppendResultRow(text, row);
        }
        if (QString error; !jov::array::WriteResultFile(path, text, &error))
            ReportFailure(tv::FileNotWrittenText(path, error));
    }

    void OnServerEvent() {
        // A server event moves the read time to the X channel's present time. The worker notices
        // that the value differs from its copy and does not add its step on top.
        const double t = server_.GetChannelTime(Locked().channels[0]);
        {
            std::lock_guard lock(mutex_);
            readTime_ = t;
        }
        LimitInterval();
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // Other children and other events pass straight to the base, which receives the server's
        // events as well.
        if (&child == server_.GetControl() && event >= 1 && event <= 4) OnServerEvent();
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    void OnTimer(std::uint32_t id) override {
        // Timer messages can still arrive when the server has no window, hence the check.
        if (id == kStoppedPoll && server_.HasWindow()) server_.KeepChannelInUse(0);
        if (id == kTicker) tv::PostMessage(Handle(), kChannelPoll);
        CJovBasicOle::OnTimer(id);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == kChannelPoll) {
            // Runs on the GUI thread and in either mode, so the chosen channels are requested
            // about once a second even while no worker is running.
            for (std::int32_t channel : Locked().channels)
                if (server_.HasWindow()) server_.KeepChannelInUse(channel);
            return 0;
        }
        if (message == kBlockReady) {
            TakeBlock();
            return 0;
        }
        return CXYPlotterComponent::WindowProc(message, wParam, lParam);
    }

    std::mutex mutex_;  // the settings that the worker reads, the read time and the hand-over of blocks
    std::int32_t update_ = 1, freqRange_ = 0, on_ = 1, mismatch_ = 0;
    float interval_ = 1.0f;
    std::array<std::int32_t, 3> channels_{0, 0, 0};
    // Server time that all three channels must have reached before the next block is read; guarded
    // by mutex_, as both threads change it.
    double readTime_ = 0;
    float tStart_ = 0, tInterval_ = 1.0f;
    // Set by the first call of either setter and never reset; loading a project does not set them.
    bool tStartSet_ = false, tIntervalSet_ = false;
    tv::CDOstrel server_;
    Blocks shown_, pending_;
    // shownCount_ goes with shown_ and is used by the GUI thread, pendingCount_ goes with pending_
    // and is guarded by mutex_.
    std::int32_t shownCount_ = 0, pendingCount_ = 0;
    bool hasPending_ = false;
    // Atomic because the GUI thread writes it while the worker reads it without the lock.
    std::atomic<bool> acquiring_ = false;
    tv::Worker worker_;  // last: stopped and joined before the fields it uses go
};

JOV_COMPONENT(CJovXYControlCtrl,
              {.progId = "JOV.XYZOsc.1",
               .name = "XYZ осциллограф",
               .group = jov::Group::Chart,
               .icon = "∿",
               .inOperate = true,
               .help = "Осциллограф: три канала сервера друг против друга или по времени, с записью блока в файл",
               .classId = "{ED614157-6F5C-4AC4-AA89-82A7F023DAD3}"})
