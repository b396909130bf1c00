// The arithmetic of the multichannel check, free of threads and windows: the entries of a channel list, the judging
// of one averaged block against an entry's zero, width and threshold, the colour that a quality flag gives, and the
// order of the list of maxima.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

namespace jov::channels::multicheck {

// Colours as COLORREF values (0x00BBGGRR); they travel as floats.
enum Colour : std::uint32_t {
    kNew = 16777215,       // white: not judged yet
    kWithin = 65280,       // green
    kOutside = 255,        // red
    kDisabled = 8421504,   // grey: an entry switched off with a leading "-"
    kNoSignal = 16776960,  // not on the server, or a block that holds a NaN
    kQualityBad = 65535,
    kQualityDoubtful = 42495,
};

// Server channel numbers that are no channel.
inline constexpr std::int32_t kOff = -1, kNotOnServer = -2;

struct Settings {
    bool absolute = false;     // values are m - zero rather than a percentage of the width
    bool byThreshold = false;  // the maximum is judged against the threshold rather than the width
    bool above = true;         // by threshold: the maximum is the largest value rather than the smallest
    double averaging = 1.0;    // seconds
};

struct Entry {
    QString text;
    std::int32_t channel = kOff;
    float value = 0;
    float maximum = 0;
    std::uint32_t colour = kNew;
    float threshold = 0, zero = 0, width = 1e9f;
    double start = 0;              // server time at which the next averaging block ends
    std::int64_t maximumTime = 0;  // seconds since 1970
};

// The entry texts of a channel list: split at ";", empty pieces skipped.
QStringList SplitEntries(const QString& list);

// The server channel of an entry text: kOff for a text beginning with "-", else the position of the first name that
// equals it exactly, else kNotOnServer.
std::int32_t FindChannel(const QString& text, std::span<const QString> serverNames);

// What a maximum is reset to: 0 by range, -1e9 by threshold and above, +1e9 by threshold and below.
float StartMaximum(const Settings& settings);

// Judges one averaged block: value, maximum (with `now` as its time when it is replaced) and colour. A NaN among the
// samples makes the value NaN and the colour kNoSignal, and leaves the maximum alone.
void Evaluate(Entry& entry, std::span<const float> samples, const Settings& settings, std::int64_t now);

// The colour after the quality flag of the entry's server channel: flag 0 gives kQualityBad, 1 or 2
// kQualityDoubtful; any other flag, a flag that was never sent and an entry without signal keep the colour.
std::uint32_t WithQuality(std::uint32_t colour, std::int32_t channel, std::span<const float> flags);

// Entry indices by descending |maximum|; equal maxima keep the list order.
std::vector<std::size_t> MaximaOrder(std::span<const Entry> entries);

// A time of a maximum as the lists show it: local time, "HH:mm:ss dd-MM-yyyy".
QString TimeText(std::int64_t secondsSince1970);

}  // namespace jov::channels::multicheck
