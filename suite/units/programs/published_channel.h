// What the programs that compute channels share: reading a server channel at the sample times of another grid, and
// a channel of the program's own that it writes block by block on a uniform grid of times.
#pragma once

#include "suite/server/server.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>

namespace tv::units {

enum class SampleStatus { Ok, NotYet, TooOld };

// The values of a channel at increasing times, linearly interpolated between its full-rate samples; a time that falls
// on a sample gives that sample exactly. NotYet when the channel does not reach the last time, TooOld when its
// history no longer holds the first; `out` is then left as it was.
SampleStatus SampleChannel(server::Channel& channel, std::span<const double> times, std::span<float> out,
                           std::int64_t nowMs);

struct PublishedSpec {
    QString name, unit;
    double rate = 0;
    float maxLevel = 0, minLevel = 0, reference = 1;
};

class PublishedChannel {
public:
    // Samples computed in one go; a longer stretch is cut into blocks of this many.
    static constexpr std::int64_t kBlock = 8192;
    // A program that falls further behind than this resumes with the newest sample; the channel holds its last value
    // across the gap.
    static constexpr double kMaxBacklogSeconds = 2.0;

    // Fills out[i] with the value at times[i].
    using Fill = std::function<SampleStatus(std::span<const double> times, std::span<float> out)>;

    PublishedChannel() : session_(server::Server::Instance()) {}

    // Makes the channel anew (the previous one goes). Its samples lie at origin + n / rate, seconds of server time.
    bool Create(const PublishedSpec& spec, double origin);
    void Remove();
    bool Exists() const { return id_ != 0; }
    std::int32_t Id() const { return id_; }
    const PublishedSpec& Spec() const { return spec_; }

    // Writes the samples from the next one not yet written up to the last at or before `limit`. The first call
    // writes only that last sample. Stops early at a stop request or when `fill` cannot answer.
    void PublishUntil(double limit, const Fill& fill, const std::stop_token& stop);

private:
    double TimeOf(std::int64_t n) const { return origin_ + static_cast<double>(n) / spec_.rate; }

    server::Session session_;
    PublishedSpec spec_;
    std::int32_t id_ = 0;
    double origin_ = 0;
    std::int64_t next_ = 0;
    bool started_ = false;
    std::vector<double> times_;
    std::vector<float> values_;
};

}  // namespace tv::units
