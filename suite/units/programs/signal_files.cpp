/*
 * Turns a path into a number for an open archive, and that number back into the archive. Take
 * compares size and modification time to decide whether to reopen; Find shares ownership, and At
 * serves samples from a sliding window.
 */
#include "suite/units/programs/signal_files.h"

#include "suite/units/programs/program_log.h"

#include <QDateTime>
#include <QFileInfo>

namespace tv::units {
namespace {

void LogWarning(const QString& text) {
    LogProgramWarning(QStringLiteral("Генератор"), text);
}

}  // namespace

float SignalFile::At(std::int64_t i) {
    if (i < windowFirst_ || i >= windowFirst_ + static_cast<std::int64_t>(window_.size())) {
        window_.resize(kWindow);
        // The second resize trims the window to the samples actually read, so a short read near
        // the end leaves no stale tail.
        window_.resize(reader_.Read(i, window_));
        windowFirst_ = i;
        if (window_.empty()) return 0;
    }
    return window_[static_cast<std::size_t>(i - windowFirst_)];
}

SignalFiles& SignalFiles::Instance() {
    static SignalFiles files;
    return files;
}

double SignalFiles::Take(const QString& path) {
    if (path.isEmpty()) return 0;
    const QFileInfo info(path);
    const Stamp stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
    std::lock_guard lock(mutex_);
    if (auto known = byPath_.find(path); known != byPath_.end() && known->second.stamp == stamp)
        return static_cast<double>(known->second.handle);
    auto file = std::make_shared<SignalFile>();
    QString error;
    if (!file->Open(path, &error)) {
        // Only the latest failing path is remembered: failures A, A, B, A log three warnings.
        if (path != lastFailure_) LogWarning(QStringLiteral("файл \"%1\" не воспроизводится: %2").arg(path, error));
        lastFailure_ = path;
        return 0;
    }
    lastFailure_.clear();
    const std::int64_t handle = next_++;
    // The replaced number no longer resolves in Find, but a caller still holding the shared_ptr
    // keeps the old archive alive.
    if (auto old = byPath_.find(path); old != byPath_.end()) byHandle_.erase(old->second.handle);
    byPath_[path] = {handle, stamp};
    byHandle_[handle] = std::move(file);
    return static_cast<double>(handle);
}

std::shared_ptr<SignalFile> SignalFiles::Find(double handle) {
    std::lock_guard lock(mutex_);
    auto found = byHandle_.find(static_cast<std::int64_t>(handle));
    return found != byHandle_.end() ? found->second : nullptr;
}

}  // namespace tv::units
