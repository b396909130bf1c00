// The configuration check: the file is read anew for each request, so an edited file counts at once.
#include "suite/units/programs/config_check.h"

#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/files/text_files.h"
#include "suite/server/server.h"
#include "suite/units/frame/unit_registry.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tv::units {

namespace config_check {

// Reads one entry per line: "device" with type and serial, "channel" with rate and name, or
// "program" with a name, the keyword in either case. A line that does not fit adds an error and
// reading goes on, so the entries of the good lines are still there to be checked.
Configuration ParseConfiguration(const QString& text) {
    Configuration c;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // The comment is cut before trimming, so a line holding nothing else becomes empty and is
        // skipped. It also means that a name cannot contain '#'.
        if (const qsizetype hash = line.indexOf(u'#'); hash >= 0) line.truncate(hash);
        // Trimming also takes off the carriage return that a file with CRLF line ends leaves after
        // the split.
        line = line.trimmed();
        if (line.isEmpty()) continue;
        // Without a space the index is -1, for which left() returns the whole line; the word then
        // stands alone with an empty rest.
        const qsizetype space = line.indexOf(u' ');
        const QString word = line.left(space).toLower();
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        const QStringList fields = rest.split(u' ', Qt::SkipEmptyParts);
        bool ok = false;
        if (word == u"device" && fields.size() == 2) {
            const std::optional<double> type = ParseNumber(fields[0]), serial = ParseNumber(fields[1]);
            // Both numbers must be whole and in range before they are cast: "device 3 1204" is
            // taken, while "device 3.5 7" is refused because 3.5 differs from its floor 3.
            ok = type && serial && *type == std::floor(*type) && *serial == std::floor(*serial) && *type >= 1 &&
                 *type <= 255 && *serial >= 1 && *serial <= 65535;
            if (ok) c.devices.push_back({static_cast<std::int32_t>(*type), static_cast<std::int32_t>(*serial)});
        } else if (word == u"channel" && fields.size() >= 2) {
            const std::optional<double> rate = ParseNumber(fields[0]);
            // The name is cut from the rest of the line and not joined from the fields, so spaces
            // inside it survive: "channel 100 Left  arm" gives the rate 100 and a name with both
            // its spaces.
            const QString name = rest.mid(rest.indexOf(u' ') + 1).trimmed();
            ok = rate && std::isfinite(*rate) && *rate > 0;
            if (ok) c.channels.push_back({name, *rate});
        } else if (word == u"program" && !rest.isEmpty()) {
            c.programs.push_back(rest);
            ok = true;
        }
        // Unknown words, wrong field counts and bad numbers all end here. Lines are counted from
        // 1, and the quoted text is the line without its comment.
        if (!ok) c.errors.push_back(QStringLiteral("Строка %1 файла конфигурации не понята: %2").arg(n + 1).arg(line));
    }
    return c;
}

// The order of the tests matters. An empty span has no extremes to dereference, and a NaN would
// make the comparisons of minmax_element meaningless, so both are sorted out first. A single
// sample, or several equal ones, counts as Constant.
ChannelState JudgeSamples(std::span<const float> samples) {
    if (samples.empty()) return ChannelState::NoSamples;
    if (!std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); }))
        return ChannelState::NotFinite;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    return *low == *high ? ChannelState::Constant : ChannelState::Working;
}

}  // namespace config_check

namespace {

using namespace config_check;

const ProgramRegistration<ConfigCheckProgram> registration(QString::fromLatin1(ConfigCheckProgram::kName));

// Compares names exactly, case included, and returns the first match in the server's order, so a
// later channel of the same name is not looked at. The shared pointer keeps the channel alive
// while the caller uses it.
std::shared_ptr<server::Channel> FindChannel(server::Server& server, const QString& name) {
    const std::int32_t count = server.ChannelCount();
    for (std::int32_t i = 0; i < count; ++i)
        if (auto channel = server.ChannelAt(i); channel != nullptr && channel->Spec().name == name) return channel;
    return nullptr;
}

// The newest samples of a channel, or none when they lag too far behind the server or cannot be read.
std::vector<float> NewestSamples(server::Server& server, server::Channel& channel) {
    const std::int64_t now = server.NowMs();
    const double t = channel.Time(now);
    // A negative time is treated as no data. The lag is measured against the server's own time, so
    // a channel that has stopped delivering counts as silent although its old samples could still
    // be read.
    if (t < 0 || server.Time() - t > ConfigCheckProgram::kLagSeconds) return {};
    const double rate = channel.Spec().rate;
    auto n = static_cast<std::int64_t>(std::ceil(ConfigCheckProgram::kWindowSeconds * rate));
    // The window is a span of time, so the count follows the rate. The lower bound matters for
    // slow channels: a window of one sample would be judged Constant whatever the signal does. The
    // upper bound is the server's history length.
    n = std::clamp<std::int64_t>(n, ConfigCheckProgram::kLeastSamples, server::kHistoryLength);
    std::vector<float> samples(static_cast<std::size_t>(n));
    if (channel.Read(0, t, static_cast<std::int32_t>(n), samples, now) != server::kReadOk) return {};
    return samples;
}

// Starts out as passed, and the first Fail turns it for good. A check appends its success line
// directly and only when nothing failed, so the lines hold either the failures or that one
// summary.
struct Verdict {
    bool passed = true;
    QStringList lines;
    void Fail(QString line) {
        passed = false;
        lines.append(std::move(line));
    }
};

// Goes through the whole file without stopping at the first failure, so one request shows
// everything that is wrong. Lines that were not understood fail the check too, and a file without
// entries or errors passes with counts of 0.
Verdict CheckConfiguration(const Configuration& c) {
    Verdict v;
    server::Server& server = server::Server::Instance();
    for (const QString& error : c.errors)
        v.Fail(error);
    // DevicePosition takes the serial before the type, the reverse of the order in the file; a
    // negative position means the device is not there.
    for (const DeviceEntry& d : c.devices)
        if (server.DevicePosition(d.serial, d.type) < 0)
            v.Fail(QStringLiteral("Нет устройства: тип %1, номер %2").arg(d.type).arg(d.serial));
    for (const ChannelEntry& entry : c.channels) {
        const std::shared_ptr<server::Channel> channel = FindChannel(server, entry.name);
        if (channel == nullptr)
            v.Fail(QStringLiteral("Нет канала: %1").arg(entry.name));
        else if (!WithinTolerance(channel->Spec().rate, entry.rate))
            v.Fail(QStringLiteral("Канал %1: частота %2 Гц вместо %3 Гц")
                       .arg(entry.name, QString::number(channel->Spec().rate, 'g', 10),
                            QString::number(entry.rate, 'g', 10)));
    }
    for (const QString& program : c.programs)
        if (!UnitRegistry::Find(program)) v.Fail(QStringLiteral("Нет программы: %1").arg(program));
    if (v.passed)
        v.lines.append(QStringLiteral("Конфигурация в порядке: устройств %1, каналов %2, программ %3")
                           .arg(c.devices.size())
                           .arg(c.channels.size())
                           .arg(c.programs.size()));
    return v;
}

// Looks at the channel entries alone: parse errors, devices, programs and the expected rates do
// not count here. With no channel entries it passes and reports 0.
Verdict CheckChannels(const Configuration& c) {
    Verdict v;
    server::Server& server = server::Server::Instance();
    for (const ChannelEntry& entry : c.channels) {
        const std::shared_ptr<server::Channel> channel = FindChannel(server, entry.name);
        if (channel == nullptr) {
            v.Fail(QStringLiteral("Нет канала: %1").arg(entry.name));
            continue;
        }
        switch (JudgeSamples(NewestSamples(server, *channel))) {
            case ChannelState::Working:
                break;
            case ChannelState::NoSamples:
                v.Fail(QStringLiteral("Канал %1: нет данных").arg(entry.name));
                break;
            case ChannelState::NotFinite:
                v.Fail(QStringLiteral("Канал %1: недопустимые значения").arg(entry.name));
                break;
            case ChannelState::Constant:
                v.Fail(QStringLiteral("Канал %1: сигнал не меняется").arg(entry.name));
                break;
        }
    }
    if (v.passed) v.lines.append(QStringLiteral("Каналы работают: %1").arg(c.channels.size()));
    return v;
}

// A value block whose first four bytes are the 32-bit integer result, as readers of the check take it.
UnitResult ResultBlock(std::int32_t kind, bool passed) {
    const std::int32_t value = passed ? 1 : 0;
    // Written low byte first whatever the host's byte order: a pass is 1, 0, 0, 0 and a failure
    // four zeros.
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return UnitResult::Raw(BlockType::Value, kind, bytes);
}

}  // namespace

// The flag is set before the request, so that the worker sees it. The two checks have separate
// flags, so asking for both before the worker runs is answered in one run, and asking twice for
// the same one gives one report.
void ConfigCheckProgram::OnParameter(std::int32_t index) {
    if (index == kCheckConfiguration) configurationAsked_ = true;
    if (index == kCheckChannels) channelsAsked_ = true;
    if (index == kCheckConfiguration || index == kCheckChannels) RequestCompute();
}

void ConfigCheckProgram::Compute(const UnitParameters& parameters, UnitOutput& out, std::stop_token stop) {
    // Each flag is read and cleared in one step, so a request that arrives during the run sets it
    // again and is not swallowed by this one.
    const bool configuration = configurationAsked_.exchange(false), channels = channelsAsked_.exchange(false);
    if (!configuration && !channels) return;
    const QString file = parameters.Text(kFile);
    // An empty name is not tried as a path. It leaves text empty just as a failed read does, and
    // the message below tells the two apart.
    const std::optional<QString> text = file.isEmpty() ? std::nullopt : ReadTextFileUtf8(NativePath(file));
    const auto report = [&](std::int32_t resultKind, std::int32_t messageKind, const Verdict& v) {
        out.Post(ResultBlock(resultKind, v.passed));
        out.Post(UnitResult::Text(messageKind, v.lines.join(u'\n')));
    };
    // Each check that was asked for gets its own failed result and message, so no request is left
    // without an answer.
    if (!text) {
        Verdict none;
        none.Fail(file.isEmpty() ? QStringLiteral("Не задан файл конфигурации")
                                 : QStringLiteral("Не удаётся прочитать файл конфигурации: %1").arg(file));
        if (configuration) report(kConfigurationResult, kSystemMessage, none);
        if (channels) report(kChannelResult, kChannelMessage, none);
        return;
    }
    const Configuration c = ParseConfiguration(*text);
    // A stop is looked at before each check, not within one: a check that has begun runs to its
    // end and is posted.
    if (configuration && !stop.stop_requested()) report(kConfigurationResult, kSystemMessage, CheckConfiguration(c));
    if (channels && !stop.stop_requested()) report(kChannelResult, kChannelMessage, CheckChannels(c));
}

}  // namespace tv::units
