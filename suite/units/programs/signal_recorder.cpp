// The recorder: writes the chosen measurement-server channels into signal archives, one folder per record and one
// archive per channel, from a preamble before the moment recording was switched on for the given duration, and with
// the infinite flag record after record without a gap. docs/units/recording.md tells its parameters and results.
#include "suite/archive/signal_archive.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/program_log.h"

#include "platform/files/folders.h"
#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/settings.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace tv::units {
namespace {

enum Index : std::int32_t {
    kFolder = 0,    // text: the folder that records go into; the suite's signal folder when empty
    kPreamble = 1,  // milliseconds before the switch-on, 0 .. 1250
    kDuration = 2,  // seconds of a record after the switch-on
    kChannel = 3,   // server channel number n (from 1): n records it, -n does not
    kInfinite = 5,  // nonzero: a new record follows each one that ends
    kOn = 255,
    kOff = 127,
};
enum Kind : std::int32_t { kEnded = 1, kSelectAgain = 2 };

constexpr Clock::Ms kPace = 100;
constexpr double kMaxPreambleMs = 1250;
constexpr std::int64_t kChunk = 1 << 16;  // samples read at once, well inside a channel's history
constexpr double kIndexSlack = 1e-6;

// A number as the parameter file gives it: no trailing zeros after the point.
QString Number(double value) {
    QString text = FormatFixed(value, 6);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

void LogFailure(const QString& text) {
    LogProgramFailure(QStringLiteral("Запись каналов"), text);
}

// What the GUI thread hands the worker at every pace: a whole selection, never one half written.
struct Settings {
    QString folder;
    double preamble = 0;  // seconds
    double duration = 100;
    bool infinite = false;
    std::map<std::int32_t, bool> selection;  // channel number from 1 -> recorded
    std::uint64_t selectionVersion = 0;
    bool on = false;
    std::uint64_t switchOn = 0;  // counts the switch-ons
    double onTime = 0;           // server time of the last one
    QDateTime onWall;
    double offTime = 0;  // server time of the last switch-off
};

class SignalRecorder final : public UnitProgram {
public:
    // The worker is joined by now, so its record is this thread's: a unit stopped while it records keeps what was
    // recorded up to the switch-off (or up to now), as a whole archive.
    ~SignalRecorder() override {
        if (pacer_ != 0) Clock::Stop(pacer_);
        if (subscription_ != 0) server::Server::Instance().Unsubscribe(subscription_);
        EndRecordAt(gui_.on ? server::Server::Instance().Time() : gui_.offTime);
    }

protected:
    void OnStarted() override {
        // The server may call a listener that it took just before this program unsubscribed: the listener holds
        // the counter, not the program.
        subscription_ = server::Server::Instance().Subscribe([notices = notices_](server::Notice notice, double) {
            if (notice == server::Notice::ChannelsChanged) notices->fetch_add(1);
        });
        pacer_ = Clock::Start(kPace, true, [this] {
            {
                std::lock_guard lock(shared_);
                published_ = gui_;
            }
            RequestCompute();
        });
    }

    void OnParameter(std::int32_t index) override {
        const double value = Parameters().Value(index);
        switch (index) {
            case kFolder:
                gui_.folder = Parameters().Text(kFolder);
                break;
            case kPreamble:
                gui_.preamble = std::clamp(value, 0.0, kMaxPreambleMs) / 1000.0;
                break;
            case kDuration:
                if (value > 0) gui_.duration = value;
                break;
            case kChannel: {
                // The channel's number, its sign telling whether it is chosen; one beyond 32 bits names none.
                const std::int32_t n = TruncateToInt32OrZero(std::round(value));
                if (n != 0 && n != std::numeric_limits<std::int32_t>::min()) gui_.selection[std::abs(n)] = n > 0;
                ++gui_.selectionVersion;
                break;
            }
            case kInfinite:
                gui_.infinite = value != 0;
                break;
            case kOn:
                if (gui_.on) break;
                gui_.on = true;
                ++gui_.switchOn;
                gui_.onTime = server::Server::Instance().Time();
                gui_.onWall = Clock::WallNow();
                break;
            case kOff:
                if (gui_.on) gui_.offTime = server::Server::Instance().Time();
                gui_.on = false;
                break;
            default:
                break;
        }
    }

    void Compute(const UnitParameters&, UnitOutput& output, std::stop_token) override {
        Settings settings;
        {
            std::lock_guard lock(shared_);
            settings = published_;
        }
        server::Server& server = server::Server::Instance();
        if (record_ && !settings.on) {
            EndRecordAt(settings.offTime);  // switched off: no end is reported, the owner knows already
        } else if (!record_ && settings.on && settings.switchOn != begun_) {
            begun_ = settings.switchOn;
            BeginRecord(settings, settings.onTime - settings.preamble, settings.onTime, settings.onWall);
        }
        if (!record_) return;

        const std::uint64_t notices = notices_->load();
        if (notices != seenNotices_) {
            // The numbers that the selection names mean other channels now: the record keeps its channels until the
            // owner has chosen again.
            seenNotices_ = notices;
            frozenAt_ = settings.selectionVersion;
            frozen_ = true;
            output.Post(UnitResult::Value(kSelectAgain, 0));
        }
        if (frozen_ && settings.selectionVersion > frozenAt_) frozen_ = false;
        if (!frozen_) FollowSelection(settings, server, server.Time());

        for (auto it = record_->tracks.begin(); record_ && it != record_->tracks.end();) {
            if (!Advance(**it, server)) return;  // the record failed and is gone
            ++it;
        }
        // A channel that has given no sample by the end of the record leaves an empty archive.
        const double now = server.Time();
        const bool complete = std::all_of(record_->tracks.begin(), record_->tracks.end(),
                                          [&](const auto& t) { return t->Done(now, record_->end); });
        if (!complete || now < record_->end) return;
        const Record ended = *record_;
        if (!FinishRecord()) return;
        output.Post(UnitResult::Value(kEnded, 0));
        if (!settings.infinite) return;
        // The next record begins where this one ended, sample for sample.
        BeginRecord(settings, ended.end, ended.end, ended.wall.addMSecs(std::llround(ended.length * 1000)), &ended);
    }

private:
    struct Track {
        std::shared_ptr<server::Channel> channel;
        std::int32_t id = 0;
        QString name;
        archive::ArchiveWriter writer;
        // Sample indices count from a sample of the channel at time `anchor`.
        bool anchored = false;
        double anchor = 0;
        double from = 0;         // server time of the first sample wanted
        std::int64_t first = 0;  // the first sample written
        std::int64_t next = 0;   // the next sample to write
        std::int64_t end = 0;    // one past the last
        float peak = 0;
        double Rate() const { return channel->Spec().rate; }
        bool Done(double now, double recordEnd) const { return anchored ? next >= end : now >= recordEnd; }
    };
    struct Record {
        QString folder;
        double begin = 0, trigger = 0, end = 0, length = 0;
        QDateTime wall;
        std::vector<std::shared_ptr<Track>> tracks;
        std::set<QString> fileNames;  // lower case, as a file system that ignores case would compare them
    };

    // A record of the selected channels from `begin` to trigger + duration, in a new folder named by its wall time.
    void BeginRecord(const Settings& s, double begin, double trigger, const QDateTime& wall,
                     const Record* previous = nullptr) {
        const QString base =
            s.folder.isEmpty() ? JoinPath(UserDataFolder(), QStringLiteral("Signals")) : NativePath(s.folder);
        Record record;
        record.folder = NewRecordFolder(base, wall);
        if (!CreateFolderTree(record.folder)) {
            LogFailure(QStringLiteral("невозможно создать папку записи \"%1\"").arg(record.folder));
            return;
        }
        record.begin = begin;
        record.trigger = trigger;
        record.length = s.duration;
        record.end = trigger + s.duration;
        record.wall = wall;
        record_ = std::move(record);
        frozen_ = false;
        if (previous != nullptr) {
            for (const auto& old : previous->tracks)
                if (record_ && server::Server::Instance().PositionOf(old->id) >= 0)
                    Open(old->channel, begin, old.get());
        } else {
            FollowSelection(s, server::Server::Instance(), begin);
        }
        if (!record_) return;
        seenNotices_ = notices_->load();
    }

    static QString NewRecordFolder(const QString& base, const QDateTime& wall) {
        const QString stamp = wall.toString(QStringLiteral("yyyyMMdd_HHmmss"));
        QString folder = JoinPath(base, stamp);
        for (int n = 2; QFileInfo::exists(folder); ++n)
            folder = JoinPath(base, stamp + u'_' + QString::number(n));
        return folder;
    }

    // Opens the channels newly selected, from `from` on, and closes those no longer selected.
    void FollowSelection(const Settings& s, server::Server& server, double from) {
        std::set<std::int32_t> wanted;
        for (const auto& [number, recorded] : s.selection) {
            if (!recorded) continue;
            if (const auto channel = server.ChannelAt(number - 1)) wanted.insert(channel->Id());
        }
        auto& tracks = record_->tracks;
        for (auto it = tracks.begin(); it != tracks.end();) {
            if (wanted.count((*it)->id) == 0) {
                QString error;
                if (!Close(*record_, **it, &error)) return Fail((*it)->writer.Path(), error);
                it = tracks.erase(it);
            } else {
                wanted.erase((*it)->id);
                ++it;
            }
        }
        for (std::int32_t id : wanted) {
            if (!record_) return;
            if (const auto channel = server.ChannelById(id)) Open(channel, from, nullptr);
        }
    }

    // A track of the channel from `from` on, or continuing where `continued` ended.
    void Open(const std::shared_ptr<server::Channel>& channel, double from, const Track* continued) {
        auto track = std::make_shared<Track>();
        track->channel = channel;
        track->id = channel->Id();
        track->name = channel->Spec().name;
        track->from = from;
        if (continued != nullptr && continued->anchored) {
            track->anchored = true;
            track->anchor = continued->anchor;
            track->first = track->next = continued->end;
            track->end = IndexAt(*track, record_->end);
        }
        const QString path = JoinPath(record_->folder, UniqueFileName(track->name) + QStringLiteral(".ana"));
        QString error;
        if (!track->writer.Open(path, &error)) return Fail(path, error);
        record_->tracks.push_back(std::move(track));
    }

    // The first sample index at or after `time`.
    static std::int64_t IndexAt(const Track& t, double time) {
        return static_cast<std::int64_t>(std::ceil((time - t.anchor) * t.Rate() - kIndexSlack));
    }

    // Writes what the channel has up to the record's end; false when the record failed.
    bool Advance(Track& t, server::Server& server) {
        const std::int64_t now = server.NowMs();
        if (server.PositionOf(t.id) < 0) {
            t.end = t.next;  // the channel is gone: its archive ends with what it had
            t.anchored = true;
            return true;
        }
        const double newest = t.channel->Time(now);
        if (newest < 0) return true;  // nothing yet
        if (!t.anchored) {
            t.anchored = true;
            t.anchor = newest;
            t.first = t.next = FirstHeld(t, IndexAt(t, t.from), now);
            t.end = IndexAt(t, record_->end);
        }
        const std::int64_t available =
            static_cast<std::int64_t>(std::floor((newest - t.anchor) * t.Rate() + kIndexSlack)) + 1;
        const std::int64_t until = std::min(available, t.end);
        while (t.next < until) {
            const std::int64_t count = std::min(kChunk, until - t.next);
            buffer_.resize(static_cast<std::size_t>(count));
            const double last = t.anchor + static_cast<double>(t.next + count - 1) / t.Rate();
            if (t.channel->Read(0, last, static_cast<std::int32_t>(count), buffer_, now) != server::kReadOk) {
                // Samples that the history no longer holds are lost; the archive ends before them.
                LogFailure(QStringLiteral("канал \"%1\" отстал от записи, его архив обрывается").arg(t.name));
                t.end = t.next;
                return true;
            }
            QString error;
            if (!t.writer.Append(buffer_, &error)) {
                Fail(t.writer.Path(), error);
                return false;
            }
            for (float x : buffer_)
                t.peak = std::max(t.peak, std::fabs(x));
            t.next += count;
        }
        return true;
    }

    // The first index from `wanted` on whose sample the channel still holds.
    static std::int64_t FirstHeld(const Track& t, std::int64_t wanted, std::int64_t now) {
        float probe = 0;
        const auto held = [&](std::int64_t i) {
            return t.channel->Read(0, t.anchor + static_cast<double>(i) / t.Rate(), 1, std::span<float>(&probe, 1),
                                   now) == server::kReadOk;
        };
        if (wanted >= 0 || held(wanted)) return wanted;
        std::int64_t lo = wanted, hi = 0;  // lo is not held, hi (the anchor) is
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            (held(mid) ? hi : lo) = mid;
        }
        return hi;
    }

    // The archive's parameters, written once its samples are on the disk.
    bool Close(const Record& r, Track& t, QString* error) {
        archive::ArchiveParams p;
        const auto number = Number;
        const double start = t.anchor + static_cast<double>(t.first) / t.Rate();
        const server::ChannelSpec& spec = t.channel->Spec();
        p.comment = spec.name;
        p.gain = QStringLiteral("1");
        p.absoluteVolts = QStringLiteral("1");
        p.frequency = number(spec.rate);
        p.tmi = number(std::max(0.0, r.trigger - start));
        p.frl = QStringLiteral("0");
        p.frh = number(spec.rate / 2);
        p.format = QString::fromUtf16(archive::kFloatFormat);
        p.start = number(start);
        p.date = r.wall.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        p.maximumLevel = number(spec.maxLevel);
        p.sense = number(spec.sensitivity);
        p.convert = spec.unit;
        p.amplitude = number(t.peak);
        p.reference = number(spec.reference);
        p.dc = number(spec.offset);
        return t.writer.Finish(p, error);
    }

    // Ends the record with the samples before `time`.
    void EndRecordAt(double time) {
        if (!record_) return;
        server::Server& server = server::Server::Instance();
        for (const auto& t : record_->tracks) {
            if (t->anchored) t->end = std::max(t->next, std::min(t->end, IndexAt(*t, time)));
        }
        for (auto it = record_->tracks.begin(); record_ && it != record_->tracks.end(); ++it) {
            if (!Advance(**it, server)) return;
        }
        FinishRecord();
    }

    // Closes every archive; false when one of them could not be finished, which ends the record as a failure.
    bool FinishRecord() {
        if (!record_) return true;
        for (const auto& t : record_->tracks) {
            QString error;
            if (!Close(*record_, *t, &error)) {
                Fail(t->writer.Path(), error);
                return false;
            }
        }
        record_.reset();
        return true;
    }

    // A file name from the channel's name, not yet taken in this record.
    QString UniqueFileName(const QString& channelName) {
        const QString name = archive::ArchiveFileName(channelName);
        QString unique = name;
        for (int n = 2; record_->fileNames.count(unique.toLower()) != 0; ++n)
            unique = name + u'_' + QString::number(n);
        record_->fileNames.insert(unique.toLower());
        return unique;
    }

    // A file that cannot be written ends the record: the other archives are finished (those still empty removed),
    // the failed one stays without its parameter file, so nothing reads it as whole.
    void Fail(const QString& path, const QString& error) {
        LogFailure(QStringLiteral("не удалось записать \"%1\": %2; запись остановлена").arg(path, error));
        if (!record_) return;
        const std::optional<Record> record = std::exchange(record_, std::nullopt);
        for (const auto& t : record->tracks) {
            if (t->writer.Path() == path || !t->writer.IsOpen()) {
                t->writer.Abandon();
                continue;
            }
            if (t->writer.SampleCount() == 0) {
                t->writer.Abandon();
                QFile::remove(t->writer.Path());
                continue;
            }
            QString error;
            if (!Close(*record, *t, &error))
                LogFailure(QStringLiteral("не удалось записать \"%1\": %2").arg(t->writer.Path(), error));
        }
    }

    // GUI thread.
    Settings gui_;
    Clock::TimerId pacer_ = 0;
    std::uint64_t subscription_ = 0;
    // Handed over.
    std::mutex shared_;
    Settings published_;
    std::shared_ptr<std::atomic<std::uint64_t>> notices_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Worker.
    std::optional<Record> record_;
    std::uint64_t begun_ = 0;
    std::uint64_t seenNotices_ = 0;
    bool frozen_ = false;
    std::uint64_t frozenAt_ = 0;
    std::vector<float> buffer_;
};

const ProgramRegistration<SignalRecorder> registration(QStringLiteral("SignalRecorder"));

}  // namespace
}  // namespace tv::units
