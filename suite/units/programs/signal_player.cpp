// The player: publishes the signal archives of a folder as virtual channels of the measurement server, sample for
// sample, at the recorded pace or ten times faster, with pauses, and from the start again when asked to repeat.
// docs/units/recording.md tells its parameters and results.
#include "suite/archive/signal_archive.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"
#include "suite/units/programs/program_log.h"

#include "platform/files/numbers.h"
#include "platform/files/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tv::units {
namespace {

enum Index : std::int32_t {
    kFolder = 0,  // text: the folder whose archives are played
    kFast = 1,    // nonzero: ten times the recorded pace
    kRepeat = 2,  // nonzero: the archives start again when they end
    kPlay = 255,  // starts or continues
    kPause = 256,
    kOff = 127,
};
// A value block of this kind and value 0 tells that the playback has ended.
constexpr std::int32_t kEndedKind = 0;
constexpr double kEndedState = -2;
constexpr double kFastFactor = 10;
constexpr Clock::Ms kPace = 100;
constexpr std::size_t kChunk = 1 << 16;  // samples written at once, inside a virtual channel's history
constexpr std::int32_t kMaxChannels = 256;

void LogWarning(const QString& text) {
    LogProgramWarning(QStringLiteral("Воспроизведение сигналов"), text);
}

// The playback clock as the GUI thread keeps it: record seconds played before `since`, and whether they grow since.
struct Settings {
    QString folder;
    std::uint64_t folderVersion = 0;  // a new folder starts the playback again
    bool begun = false;
    bool playing = false;
    bool repeat = false;
    double speed = 1;
    double played = 0;  // record seconds up to `since`
    double since = 0;   // server time

    double PositionAt(double now) const { return played + (playing ? std::max(0.0, now - since) * speed : 0); }
};

class SignalPlayer final : public UnitProgram {
public:
    ~SignalPlayer() override {
        if (pacer_ != 0) Clock::Stop(pacer_);
    }

    double PlayState() const override { return state_.load(); }

protected:
    void OnStarted() override {
        pacer_ = Clock::Start(kPace, true, [this] {
            {
                std::lock_guard lock(shared_);
                published_ = gui_;
            }
            RequestCompute();
        });
    }

    void OnParameter(std::int32_t index) override {
        const double now = server::Server::Instance().Time();
        const auto fold = [&] {
            gui_.played = gui_.PositionAt(now);
            gui_.since = now;
        };
        const double value = Parameters().Value(index);
        switch (index) {
            case kFolder:
                gui_.folder = Parameters().Text(kFolder);
                ++gui_.folderVersion;
                gui_.played = 0;
                gui_.since = now;
                break;
            case kFast:
                fold();
                gui_.speed = value != 0 ? kFastFactor : 1;
                break;
            case kRepeat:
                gui_.repeat = value != 0;
                break;
            case kPlay:
                fold();
                gui_.begun = gui_.playing = true;
                break;
            case kPause:
            case kOff:
                fold();
                gui_.playing = false;
                break;
            default:
                break;
        }
    }

    void Compute(const UnitParameters&, UnitOutput& output, std::stop_token) override {
        Settings s;
        {
            std::lock_guard lock(shared_);
            s = published_;
        }
        if (!s.begun) return;
        if (!loaded_ || s.folderVersion != folderVersion_) Load(s);
        if (ended_) return;
        server::Server& server = server::Server::Instance();
        const double position = s.PositionAt(server.Time());
        bool complete = true;
        for (std::size_t i = 0; i < tracks_.size(); ++i) {
            if (!Publish(static_cast<std::int32_t>(i), tracks_[i], position - loopStart_))
                return Fail(tracks_[i], output);
            complete = complete && tracks_[i].next >= tracks_[i].reader->SampleCount();
        }
        state_.store(position - loopStart_);
        if (!complete) return;
        if (s.repeat && !tracks_.empty()) {
            // The next pass begins where the longest archive ended, so the channels stay aligned as recorded; a
            // shorter one holds its last value until then.
            loopStart_ += length_;
            for (Track& t : tracks_) {
                t.stamp += length_;
                t.next = 0;
            }
            return;
        }
        End(output);
    }

private:
    struct Track {
        std::unique_ptr<archive::ArchiveReader> reader;
        std::int64_t next = 0;  // the next sample to publish
        double stamp = 0;       // server time of this pass's sample 0
    };

    // The folder's archives in file-name order, each a channel named by its comment, or by its file name.
    void Load(const Settings& s) {
        loaded_ = true;
        ended_ = false;
        folderVersion_ = s.folderVersion;
        tracks_.clear();
        session_.reset();
        loopStart_ = 0;
        length_ = 0;
        const QString folder = NativePath(s.folder);
        const QFileInfoList files =
            folder.isEmpty() ? QFileInfoList()
                             : QDir(folder).entryInfoList({QStringLiteral("*.ana")}, QDir::Files, QDir::Name);
        std::vector<QString> names;
        for (const QFileInfo& file : files) {
            if (tracks_.size() == static_cast<std::size_t>(kMaxChannels)) break;
            Track t;
            t.reader = std::make_unique<archive::ArchiveReader>();
            QString error;
            if (!t.reader->Open(file.filePath(), &error)) {
                LogWarning(QStringLiteral("\"%1\" не воспроизводится: %2").arg(file.filePath(), error));
                continue;
            }
            names.push_back(t.reader->Comment().isEmpty() ? file.completeBaseName() : t.reader->Comment());
            length_ = std::max(length_, static_cast<double>(t.reader->SampleCount()) / t.reader->Rate());
            tracks_.push_back(std::move(t));
        }
        if (tracks_.empty()) {
            LogWarning(QStringLiteral("в папке \"%1\" нет записей").arg(s.folder));
            return;
        }
        session_ = std::make_unique<server::Session>(server::Server::Instance());
        session_->InitVirtualChannels(static_cast<std::int32_t>(tracks_.size()));
        const double start = s.since - s.played / s.speed;  // the server time of position 0
        for (std::size_t i = 0; i < tracks_.size(); ++i) {
            const archive::ArchiveParams& p = tracks_[i].reader->Params();
            const float maxLevel = NumberOr(p.maximumLevel, 10);
            session_->CreateVirtualChannel(static_cast<std::int32_t>(i), names[i], p.convert,
                                           static_cast<float>(tracks_[i].reader->Rate()), maxLevel, -maxLevel,
                                           NumberOr(p.reference, 1));
            tracks_[i].stamp = start;
        }
    }

    static float NumberOr(const QString& text, float fallback) {
        const auto v = ScanNumber(text);
        return v && std::isfinite(v->value) ? static_cast<float>(v->value) : fallback;
    }

    // Writes the samples due by `position` (record seconds of this pass); false when the file could not be read.
    bool Publish(std::int32_t index, Track& t, double position) {
        const std::int64_t count = t.reader->SampleCount();
        const double rate = t.reader->Rate();
        const std::int64_t due = std::min(count, static_cast<std::int64_t>(std::floor(position * rate + 1e-6)) + 1);
        while (t.next < due) {
            buffer_.resize(std::min<std::size_t>(kChunk, static_cast<std::size_t>(due - t.next)));
            const std::size_t read = t.reader->Read(t.next, buffer_);
            if (read != buffer_.size()) return false;
            const double last = t.stamp + static_cast<double>(t.next + static_cast<std::int64_t>(read) - 1) / rate;
            session_->WriteVirtualData(index, last, buffer_);
            t.next += static_cast<std::int64_t>(read);
        }
        return true;
    }

    // An archive that cannot be read on ends the playback; nothing past the last sample read is published.
    void Fail(const Track& t, UnitOutput& output) {
        LogWarning(QStringLiteral("\"%1\" больше не читается, воспроизведение остановлено").arg(t.reader->Path()));
        End(output);
    }

    void End(UnitOutput& output) {
        ended_ = true;
        state_.store(kEndedState);
        output.Post(UnitResult::Value(kEndedKind, 0));
    }

    // GUI thread.
    Settings gui_;
    Clock::TimerId pacer_ = 0;
    // Handed over.
    std::mutex shared_;
    Settings published_;
    std::atomic<double> state_{0};
    // Worker.
    bool loaded_ = false;
    bool ended_ = false;
    std::uint64_t folderVersion_ = 0;
    std::unique_ptr<server::Session> session_;
    std::vector<Track> tracks_;
    double loopStart_ = 0;  // record seconds at which this pass began
    double length_ = 0;     // record seconds of the longest archive
    std::vector<float> buffer_;
};

const ProgramRegistration<SignalPlayer> registration(QStringLiteral("SignalPlayer"));

}  // namespace
}  // namespace tv::units
