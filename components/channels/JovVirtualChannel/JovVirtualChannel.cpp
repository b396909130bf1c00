// Virtual channel: creates a channel of its own in the measurement server and writes into it what arrives, one block
// every block duration of the master channel's time (or the server's): scalars resampled to the block size, or an
// array written out block by block and then zeros. Its output tells linked components the channel's name.
#include "base/component.h"
#include "suite/clients/ostrel.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

// Arriving scalars or arrays are only stored; the first of them starts a 20 ms timer, and that
// timer does the writing. Whenever the time source reaches nextWrite_, OnTimer fills one block
// from the stored input, writes it with that time and moves nextWrite_ on by one block duration.
// The latest arrival decides between scalar and array mode. Positions in the server's list move
// when channels come and go, so ids are remembered beside them and Resynchronise finds the
// positions again.
class CJovVirtualChannelCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovVirtualChannelCtrl>& m) {
        using C = CJovVirtualChannelCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "Name", "Имя создаваемого канала", &C::GetName, &C::SetName);
        m.Property(2, "Conversion", "Единица измерения канала", &C::GetConversion, &C::SetConversion);
        m.Property(3, "Frequency", "Частота дискретизации канала, Гц", &C::GetFrequency, &C::SetFrequency);
        m.Property(4, "MaxLevel", "Максимально допустимый уровень", &C::GetMaxLevel, &C::SetMaxLevel);
        m.Property(5, "MinLevel", "Минимально допустимый уровень", &C::GetMinLevel, &C::SetMinLevel);
        m.Property(6, "Referense", "Опорное значение для расчёта дБ", &C::GetReference, &C::SetReference);
        m.Property(7, "TimeMasterChannel", "Номер канала, задающего время записи", &C::GetMaster, &C::SetMaster);
    }

    CJovVirtualChannelCtrl() { EnableConnectToServer(); }

    QString GetName() const { return name_; }
    // Like most setters here it goes through Define, so changing a property of a running component
    // creates the channel again with the new definition.
    void SetName(QString v) { Define(name_, std::move(v)); }
    QString GetConversion() const { return unit_; }
    void SetConversion(QString v) { Define(unit_, std::move(v)); }
    float GetFrequency() const { return frequency_; }
    void SetFrequency(float f) {
        // A frequency that is refused leaves the old one and its block size; the channel is then
        // created again with those.
        ApplyFrequency(f);
        Redefine();
    }
    float GetMaxLevel() const { return maxLevel_; }
    void SetMaxLevel(float v) { Define(maxLevel_, v); }
    float GetMinLevel() const { return minLevel_; }
    void SetMinLevel(float v) { Define(minLevel_, v); }
    float GetReference() const { return reference_; }
    void SetReference(float v) { Define(reference_, v); }
    std::int32_t GetMaster() const { return masterIndex_; }
    // Accepts a position within the list whose channel type is 0. Anything else drops the master,
    // and blocks are then timed by the server's clock. The id is kept with the position so that
    // the master can be found again after the list changes.
    void SetMaster(std::int32_t a) {
        SetModifiedFlag();
        if (a == masterIndex_) return;
        masterIndex_ = -1;
        if (a >= 0 && a < server_.GetChannelCount() && server_.GetChannelType(a) == 0) {
            masterIndex_ = a;
            server_.GetChannelId(a, masterId_);
            master_ = true;
        } else {
            master_ = false;
            masterId_ = 0;
        }
    }

    std::int32_t connectionInfo(std::int32_t ownWindow, std::int32_t ownPin, std::int32_t peerWindow,
                                std::int32_t peerPin) override {
        const std::int32_t result = CJovBasicOle::connectionInfo(ownWindow, ownPin, peerWindow, peerPin);
        // Each connection restarts the 1.5 s delay, so a series of connections made in quick
        // succession ends in a single announcement.
        KillTimer(kAnnounceTimer);
        SetTimer(kAnnounceTimer, 1500);
        return result;
    }

private:
    enum Pin { kInput = 1, kChannel };
    static constexpr int kServerControlId = 1000;
    static constexpr std::uint32_t kAnnounceTimer = 1, kWriteTimer = 2;
    static constexpr tv::DispId kServerListChanged = 1;

    template <class T>
    void Define(T& field, T value) {
        field = std::move(value);
        Redefine();
    }
    void Redefine() {
        SetModifiedFlag();
        // Before the server control exists the value is just stored; OnCreate makes the channel
        // later.
        if (server_.HasWindow()) CreateChannel();
    }
    void CreateChannel() {
        // Local copies are handed over, so whatever the call does to its text arguments cannot
        // reach the stored properties.
        QString name = name_, unit = unit_;
        // Slot 0 is the single slot set up by InitVirtualChannels(1); WriteVirtualData uses the
        // same number.
        server_.CreateVirtualChannel(0, name, unit, frequency_, maxLevel_, minLevel_, reference_);
    }

    // The block lasts a power of ten of 0.1 s long enough to hold one sample.
    void ApplyFrequency(float f) {
        // Zero, negative, infinite and NaN rates are refused and the previous rate stays, which
        // also guarantees that the loop below ends.
        if (!(f > 0) || !std::isfinite(f)) return;
        frequency_ = f;
        // At 1000 Hz the block stays at 0.1 s with 100 samples. At 4 Hz 0.1 s would hold 0.4 of a
        // sample, so it becomes 1 s with 4 samples; at 0.5 Hz it becomes 10 s with 5.
        double d = 0.1;
        while (static_cast<double>(f) * d < 1)
            d *= 10;
        // Duration, size and buffer change together under the lock, because OnTimer reads all
        // three while it builds a block.
        std::lock_guard lock(mutex_);
        duration_ = d;
        blockSize_ = static_cast<std::int32_t>(std::min<double>(f * d, jov::kArrayCapacity));
        // The buffer grows but does not shrink, so it may be longer than blockSize_; OnTimer takes
        // just the first blockSize_ elements.
        if (block_.Count() < static_cast<std::size_t>(blockSize_))
            block_ = tv::ArrayView::NewFloats(static_cast<std::size_t>(blockSize_));
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Виртуальный канал"));
        AddPin(jov::Input(kInput, jov::PinType::IN_ALL, "Знач (Yn)",
                          "Входное значение, записываемое в созданный виртуальный канал")
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Output(kChannel, jov::PinType::OUT_POLYSIGNAL, "Канал", "Выходной сигнал")
                   .Kind(jov::kind::kLabelledText));
        AddPropertyManagerPin();
        server_.Create(this, this, kServerControlId, {}, false);
        server_.InitVirtualChannels(1);
        // Starts from the rate of the server's channel 0. If that rate is not positive, the
        // frequency already held is kept. This has to come before CreateChannel, which passes the
        // frequency on.
        ApplyFrequency(server_.GetChannelFrequency(0));
        channelCount_ = server_.GetChannelCount();
        keepIndex_ = std::clamp(keepIndex_, 0, std::max(0, channelCount_ - 1));
        server_.GetChannelId(channelCount_ - 1, keepId_);
        CreateChannel();
        Setqueue(1);
        // Channel 0 becomes the master if it is of type 0, the same condition SetMaster applies;
        // otherwise the server's time is used.
        if (server_.GetChannelType(0) == 0) {
            masterIndex_ = 0;
            server_.GetChannelId(0, masterId_);
            master_ = true;
        } else {
            masterIndex_ = -1;
            masterId_ = 0;
            master_ = false;
        }
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x30000);
        ClearExchangeBaseFlag();
        if (LoadedVersion() < 0x10000 || DefaultVersion() < 0x10000) return;
        px.Exchange(QStringLiteral("Имя канала"), name_, QStringLiteral("Канал"));
        px.Exchange(QStringLiteral("Единица измерения канала"), unit_, QStringLiteral("мВ"));
        // The frequency passes through a local so that a loaded value is checked by
        // ApplyFrequency, which also works out the block for it. The default 0 is refused there
        // and leaves the current rate alone.
        float f = frequency_;
        px.Exchange(QStringLiteral("Частота дискретизации канала"), f, 0.0f);
        px.Exchange(QStringLiteral("Максимально допустимый уровень по каналу"), maxLevel_, 1000.0f);
        px.Exchange(QStringLiteral("Минимально допустимый уровень по каналу"), minLevel_, 0.0f);
        px.Exchange(QStringLiteral("Опора для расчета дБ"), reference_, 0.001f);
        if (px.IsLoading()) {
            ApplyFrequency(f);
            // When properties load before OnCreate there is no server window yet, and the channel
            // is made there instead.
            if (server_.HasWindow()) CreateChannel();
        }
    }

    void OnClose() override {
        // The timers stop first, so that no block is written to a channel already removed; the
        // channel is removed while the server is still connected.
        KillTimer(kWriteTimer);
        KillTimer(kAnnounceTimer);
        server_.RemoveVirtualChannels();
        server_.Disconnect();
        CJovBasicOle::OnClose();
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // The event number alone is not enough, since another child could use the same one; the
        // control id ties it to the server control. The base gets the event in either case.
        if (child.ControlId() == kServerControlId && event == kServerListChanged) Resynchronise();
        CJovBasicOle::OnChildEvent(child, event, args);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kChannelsAdded || message == jov::message::kChannelsRemoved) {
            Resynchronise();
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        Announce();
    }

    void Announce() {
        // Stopping the timer here makes the delayed announcement happen once, although the timer
        // itself would repeat.
        KillTimer(kAnnounceTimer);
        // The name is sent with a closing semicolon, for example "Канал;".
        SendValue(kChannel, name_ + u';', 0, jov::kind::kLabelledText);
    }

    // Channels are found again by id after the server's list changed.
    void Resynchronise() {
        channelCount_ = server_.GetChannelCount();
        keepIndex_ = std::clamp(keepIndex_, 0, std::max(0, channelCount_ - 1));
        for (std::int32_t i = 0; i < channelCount_; ++i) {
            std::int32_t id = 0;
            server_.GetChannelId(i, id);
            // An id that is no longer in the list changes nothing here, so the earlier position
            // stays.
            if (id == keepId_) keepIndex_ = i;
            if (id == masterId_) masterIndex_ = i;
        }
        std::int32_t own = 0, atKeep = 0;
        server_.GetVirtualChannelId(0, own);
        server_.GetChannelId(keepIndex_, atKeep);
        // If the position to keep in use turns out to be this component's own channel, the one
        // before it is taken.
        if (own == atKeep) --keepIndex_;
        // Writing resumes at the next whole second of the time source: 12.3 gives 13, and exactly
        // 12 gives 13 as well.
        nextWrite_ = std::floor(TimeSource()) + 1;
    }

    double TimeSource() { return master_ ? server_.GetChannelTime(masterIndex_) : server_.GetServerTime(); }

    // Runs its body once in the component's life. Until some input has come nothing is written;
    // from then on blocks go out on schedule whether or not more input follows.
    void FirstInput() {
        if (!firstValue_) return;
        firstValue_ = false;
        nextWrite_ = std::floor(TimeSource()) + 1;
        // The shortest block lasts 0.1 s, so checking every 20 ms gives several ticks per block.
        SetTimer(kWriteTimer, 20);
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kInput) {
            std::lock_guard lock(mutex_);
            // Any arrival on this pin switches to scalar mode, even one of a kind that adds no
            // value.
            scalarMode_ = true;
            if (in.kind == jov::kind::kInteger)
                scalars_.push_back(static_cast<float>(in.AsInt()));
            else if (in.kind == jov::kind::kFloat)
                scalars_.push_back(in.AsFloat());
        }
        // Tested a second time so that FirstInput runs after the lock above has been released.
        if (in.pin == kInput) FirstInput();
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin != kInput) return;
        {
            std::lock_guard lock(mutex_);
            scalarMode_ = false;
            // A new array starts from its beginning and replaces the old one, even if that was not
            // yet written out completely.
            position_ = 0;
            const std::span<const float> values = in.array.Floats();
            // A count below 1 is taken as 1, and the result is then limited by the array's real
            // length and the capacity, so an empty array stores nothing.
            const std::size_t count = std::min<std::size_t>(
                {static_cast<std::size_t>(std::max(in.count, 1)), values.size(), std::size_t(jov::kArrayCapacity)});
            samples_.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
        }
        FirstInput();
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kAnnounceTimer) return Announce();
        if (id != kWriteTimer) return CJovBasicOle::OnTimer(id);
        server_.KeepChannelInUse(keepIndex_);
        // Held until the block is written, so that arrivals or a new frequency cannot change the
        // input or the block size halfway.
        std::lock_guard lock(mutex_);
        if (master_) server_.KeepChannelInUse(masterIndex_);
        // One block is written per tick at most, and a delay is made up tick by tick: with
        // nextWrite_ at 8.0, a duration of 0.1 and the clock at 8.35, the next ticks write 8.0,
        // 8.1, 8.2 and 8.3.
        if (TimeSource() < nextWrite_) return;
        const std::span<float> block = block_.WritableFloats().first(static_cast<std::size_t>(blockSize_));
        if (scalarMode_)
            FillFromScalars(block);
        else
            FillFromArray(block);
        const std::int32_t written = server_.WriteVirtualData(0, nextWrite_, blockSize_, block_);
        // A refusal repeats at every block: told once, and again only after a block was taken.
        if (written != 0 && !writeFailureTold_)
            ReportFailure(QStringLiteral("отсчёты не записаны в виртуальный канал (код %1)").arg(written));
        writeFailureTold_ = written != 0;
        // Each block uses the scalars that came since the last one, and they are dropped even if
        // the write was refused.
        scalars_.clear();
        // Adding the duration, rather than reading the clock again, keeps the blocks evenly
        // spaced. It happens after a refusal too, so that block is not tried again.
        nextWrite_ += duration_;
    }

    // m scalars stretched over the block; none repeats the previous block.
    void FillFromScalars(std::span<float> block) {
        const std::size_t m = scalars_.size(), b = block.size();
        // With no new scalars the block buffer is left as it is, so its previous contents are
        // written once more.
        if (m == 0) return;
        // Equal counts need their own case: for 4 scalars and a block of 4 the formula below would
        // pick 0, 0, 1, 2.
        if (m == b) {
            std::copy(scalars_.begin(), scalars_.end(), block.begin());
            return;
        }
        // Dividing by b + 1 keeps the index below m. Two scalars over a block of 4 give the
        // indices 0, 0, 0, 1; ten scalars give 0, 2, 4, 6, so some are skipped.
        for (std::size_t i = 0; i < b; ++i)
            block[i] = scalars_[i * m / (b + 1)];
    }

    // The next block of the array; its end is followed by zeros, and a used-up array gives whole blocks of zeros.
    void FillFromArray(std::span<float> block) {
        // Clearing first provides the zeros after the end. An array of 250 values with blocks of
        // 100 gives two full blocks, then 50 values and 50 zeros, then blocks of zeros.
        std::fill(block.begin(), block.end(), 0.0f);
        const std::size_t length = samples_.size();
        if (position_ >= length) return;
        const std::size_t n = std::min(block.size(), length - position_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), n, block.begin());
        position_ += n;
    }

    tv::CDOstrel server_;
    QString name_ = QStringLiteral("Канал");
    QString unit_ = QStringLiteral("мВ");
    float frequency_ = 0, maxLevel_ = 1000, minLevel_ = 0, reference_ = 0.001f;
    std::mutex mutex_;  // the block, the scalars, the mode and the array position
    double duration_ = 0.1;
    std::int32_t blockSize_ = 0;
    tv::ArrayView block_;
    std::vector<float> samples_;
    std::vector<float> scalars_;
    std::size_t position_ = 0;
    bool scalarMode_ = true;
    // Time of the next block on the clock that TimeSource reads, in seconds.
    double nextWrite_ = 0;
    bool writeFailureTold_ = false;
    bool firstValue_ = true;
    // Chooses the clock: the master channel's time when true, the server's time when false.
    bool master_ = true;
    std::int32_t masterIndex_ = 0, masterId_ = 0;
    // keepIndex_ is the position OnTimer keeps in use, and keepId_ is the id by which
    // Resynchronise looks for it.
    std::int32_t keepIndex_ = 0, keepId_ = 0, channelCount_ = 0;
};

JOV_COMPONENT(CJovVirtualChannelCtrl, {.progId = "JOV.VirtualChannel.1",
                                       .name = "Виртуальный канал",
                                       .group = jov::Group::Channel,
                                       .icon = "⊕",
                                       .help = "Создаёт канал сервера и записывает в него входные значения",
                                       .classId = "{A026920F-24E0-4FB0-B49C-9C71DD08EC11}"})
