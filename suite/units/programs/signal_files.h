// The signal archives that the generator units play, opened once and shared: each is known by a number that stands
// for its path while the file on disk stays the same, and read through a window of its samples.
#pragma once

#include "suite/archive/signal_archive.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tv::units {

// An archive open for playing.
class SignalFile {
public:
    bool Open(const QString& path, QString* error) { return reader_.Open(path, error); }
    double Rate() const { return reader_.Rate(); }
    std::int64_t Count() const { return reader_.SampleCount(); }

    // Sample i, 0 <= i < Count(); 0 when it cannot be read.
    float At(std::int64_t i);

    std::mutex mutex;  // held around At()

private:
    static constexpr std::size_t kWindow = 1 << 16;
    archive::ArchiveReader reader_;
    std::vector<float> window_;
    std::int64_t windowFirst_ = 0;
};

// The files the units have opened, by the number that stands for each. A path written again keeps its number while
// the file on disk is unchanged, so a rewrite of the same settings does not start the playback again.
class SignalFiles {
public:
    static SignalFiles& Instance();

    // The number of the file at `path`, opened if need be; 0 when it cannot be played, which the event log is told
    // once for each path in turn.
    double Take(const QString& path);
    std::shared_ptr<SignalFile> Find(double handle);

private:
    struct Stamp {
        qint64 size, modified;
        bool operator==(const Stamp&) const = default;
    };
    struct Known {
        std::int64_t handle;
        Stamp stamp;
    };
    std::mutex mutex_;
    std::map<QString, Known> byPath_;
    std::map<std::int64_t, std::shared_ptr<SignalFile>> byHandle_;
    std::int64_t next_ = 1;
    QString lastFailure_;
};

}  // namespace tv::units
