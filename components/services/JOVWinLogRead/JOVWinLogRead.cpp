// Event-log reader: while the project runs it watches one log of the suite's event log once a second and sends
// every new record of one source, oldest first, as its time, its text and its event id. With the defaults it
// watches the log that components write their failures to, under the source "JOV".
#include "base/component.h"
#include "platform/window/work_queue.h"
#include "suite/clients/windowslog.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace jov::services {

class CJOVWinLogReadCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVWinLogReadCtrl>& m) {
        using C = CJOVWinLogReadCtrl;
        m.Property(1, "SourseName", "Источник событий; пусто - все источники", &C::GetSource, &C::SetSource);
        m.Property(2, "Path", "Имя журнала", &C::GetPath, &C::SetPath);
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    QString GetSource() const { return source_; }
    void SetSource(QString v) {
        source_ = std::move(v);
        SetModifiedFlag();
    }
    QString GetPath() const { return path_; }
    void SetPath(QString v) {
        path_ = std::move(v);
        SetModifiedFlag();
    }

private:
    enum Pin { kTime = 1, kText, kEventId };
    static constexpr std::uint32_t kPollTimer = 1;
    static constexpr tv::Clock::Ms kPollPeriod = 1000;
    static constexpr int kLogControlId = 1001;

    // What a poll found in the log: its records past the mark, the newest number it holds, and the place of the
    // newest record's line, from which the next poll reads on.
    struct Found {
        std::vector<tv::CDWindowslog::Entry> records;
        std::uint64_t newest = 0;
        std::int64_t offset = 0;
        bool exists = false;
    };

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Чтение системного журнала"));
        AddPin(Output(kTime, PinType::OUT_STRING, "Дата/Время", "Дата/Время события").At(0.25f).Kind(kind::kText));
        AddPin(Output(kText, PinType::OUT_STRING, "Событие", "Текст события").At(0.5f).Kind(kind::kText));
        AddPin(Output(kEventId, PinType::OUT_SIGNAL, "Идентиф.", "Идентификатор события").At(0.75f).Kind(kind::kFloat));
        AddPropertyManagerPin();
        timeRecord_.kind = kind::kText;
        textRecord_.kind = kind::kText;
        // Without the log control nothing is read.
        log_.Create(this, this, kLogControlId, {}, false);
    }

    void OnClose() override {
        KillTimer(kPollTimer);
        reads_.Stop();
        log_.Destroy();
        CJovBasicOle::OnClose();
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    // Records written before the start are never delivered: the mark starts at the newest record there is, taken
    // at the start so that nothing written right after it is taken for old. That takes only the log's last line,
    // read back from its end; a read still running from before belongs to an older run and delivers nothing.
    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        ++generation_;
        mark_ = 0;
        offset_ = 0;
        if (!run) return KillTimer(kPollTimer);
        std::int64_t end = -1;
        std::vector<tv::CDWindowslog::Entry> none;
        // Without the log, or with an empty one, all that comes is new: the first poll reads from the beginning.
        if (log_.ReadFrom(path_, 0, end, none, mark_) && end >= 0)
            offset_ = end;
        else
            mark_ = 0;
        SetTimer(kPollTimer, kPollPeriod);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kPollTimer) Poll();
        CJovBasicOle::OnTimer(id);
    }

    // The log is read on the queue, one read at a time: a tick that finds one still running passes. A log that
    // does not exist gives nothing, and no error.
    void Poll() {
        if (reads_.Busy()) return;
        const std::uint64_t generation = generation_;
        reads_.Post(
            Handle(),
            [this, log = path_, after = mark_, offset = offset_](std::stop_token) {
                Found found;
                found.offset = offset;
                found.exists = log_.ReadFrom(log, after, found.offset, found.records, found.newest);
                return found;
            },
            [this, generation](Found found) {
                if (generation == generation_ && RunFlag()) Deliver(std::move(found));
            });
    }

    void Deliver(Found found) {
        if (!found.exists) return;
        // A log that holds only older numbers than the mark was begun again: all it holds is new.
        if (found.newest < mark_) {
            mark_ = 0;
            offset_ = 0;
            return Poll();
        }
        offset_ = found.offset;
        std::sort(found.records.begin(), found.records.end(),
                  [](const auto& a, const auto& b) { return a.number < b.number; });
        for (const tv::CDWindowslog::Entry& record : found.records) {
            mark_ = std::max(mark_, record.number);
            if (!source_.isEmpty() && record.source != source_) continue;
            timeRecord_.payload = record.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            SendTypedValue(kTime, HelpString(), &timeRecord_);
            textRecord_.payload = record.text;
            SendTypedValue(kText, HelpString(), &textRecord_);
            // The event id is the low word of the writer's flag word, as the system's event ids are.
            SendValue(kEventId, HelpString(), static_cast<float>(record.flags & 0xFFFF));
        }
    }

    QString source_ = QStringLiteral("JOV");
    QString path_ = QStringLiteral("Application");
    std::uint64_t mark_ = 0;        // the number of the newest record looked at in this run
    std::int64_t offset_ = 0;       // where that record's line begins in the log
    std::uint64_t generation_ = 0;  // a read of an earlier run delivers nothing
    tv::TypedValue timeRecord_, textRecord_;
    tv::CDWindowslog log_;
    tv::WorkQueue reads_;  // last, so that it is joined before the log client that its jobs use
};

}  // namespace jov::services

JOV_COMPONENT(jov::services::CJOVWinLogReadCtrl, {.progId = "JOV.WinLogRead.1",
                                                  .name = "Чтение системного журнала",
                                                  .group = jov::Group::Service,
                                                  .icon = "📜",
                                                  .help = "Новые события журнала выбранного источника",
                                                  .classId = "{7A21EB30-C6AA-462D-931C-ADB896D24280}"})
