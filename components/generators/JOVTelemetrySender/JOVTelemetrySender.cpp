// Telemetry sending: the settings of up to ten telemetry lines (serial format and delays) and the global ones, handed
// to the suite's telemetry sender at every run start and passed on at once while running. Its pins choose the channel
// for external synchronisation, set the current mode and switch sending on and off. It computes and sends nothing.
#include "base/component.h"
#include "components/channels/common/server_client.h"
#include "platform/files/numbers.h"
#include "suite/clients/unit.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// One telemetry line as the table holds it.
struct LineSettings {
    // The fields stand in the order of the table's columns, 1 to 9. GetParameters prints them and
    // ReadLine reads them in this order, so the three must change together.
    std::int32_t value = 0;
    std::int32_t baudRate = 2400;
    std::int32_t parity = 0;
    std::int32_t byteSize = 8;
    std::int32_t stopBits = 0;
    // One byte wide, while the table holds a whole number. ReadLine reads it as an integer and
    // keeps the low eight bits.
    std::uint8_t flag = 0;
    float timeDelay = 0;
    float internalTimeDelay = 0;
    std::int32_t internalDelayPlace = 0;
};

// A leading "%d" of the text; a text that does not read leaves the field.
void ScanInt(const QString& text, std::int32_t& out) {
    if (const auto scanned = tv::ScanInteger(text)) out = scanned->value;
}

// A leading "%f" of the text, in the C locale whatever the user's; a text that does not read leaves the field.
void ScanFloat(const QString& text, float& out) {
    if (const auto scanned = tv::ScanNumber(text)) out = static_cast<float>(scanned->value);
}

}  // namespace

// Settings are kept in the members and, during a run, passed to the unit as numbered parameters.
// Apart from the on/off command, a write or run of writes is closed by EndGroup. A line's values
// share the same indices for all lines, so the line number has to be written ahead of them.
class CJOVTelemetrySenderCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVTelemetrySenderCtrl>& m) {
        using C = CJOVTelemetrySenderCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "ChannelQuantity", "Число используемых линий телеметрии (до 10)", &C::GetChannelQuantity,
                   &C::SetChannelQuantity);
        m.Property(2, "FileName", "Файл посылаемых кадров телеметрии", &C::GetFileName, &C::SetFileName);
        m.Property(3, "FollowFrequency", "Частота следования кадров, Гц", &C::GetFollowFrequency,
                   &C::SetFollowFrequency);
        m.Property(4, "ExternalSynchronization", "Внешняя синхронизация по каналу", &C::GetExternalSynchronization,
                   &C::SetExternalSynchronization);
        m.Property(5, "SynchroLevel", "Уровень внешней синхронизации", &C::GetSynchroLevel, &C::SetSynchroLevel);
        m.Property(6, "SynchroFront", "Фронт внешней синхронизации: \"Up\" - передний, \"Down\" - задний",
                   &C::GetSynchroFront, &C::SetSynchroFront);
        m.Property(7, "Parameters", "Таблица линий: строка на линию, значения через табуляцию", &C::GetParameters,
                   &C::SetParameters);
        m.Method(8, "SetBaudRate", "Скорость передачи линии, бод", &C::SetBaudRate);
        m.Method(9, "SetParity", "Чётность линии: 0 - нет, 1 - нечет, 2 - чет, 3 - маркер, 4 - пробел", &C::SetParity);
        m.Method(10, "SetByteSize", "Число бит данных в байте линии", &C::SetByteSize);
        m.Method(11, "SetStopBits", "Стоповые биты линии: 0 - 1, 1 - 1.5, 2 - 2", &C::SetStopBits);
        m.Method(12, "SetTimeDelay", "Задержка посылки линии, мс", &C::SetTimeDelay);
        m.Method(13, "SetInternalTimeDelay", "Внутренняя задержка посылки линии, мс", &C::SetInternalTimeDelay);
        m.Method(14, "SetInternalDelayPlace", "Номер байта, после которого делается внутренняя задержка",
                 &C::SetInternalDelayPlace);
    }

    CJOVTelemetrySenderCtrl() { EnableConnectToServer(); }

    std::int32_t GetChannelQuantity() const { return channelQuantity_; }
    void SetChannelQuantity(std::int32_t count) {
        channelQuantity_ = count;
        if (RunFlag()) {
            Write(kLineCountParam, channelQuantity_);
            EndGroup();
            WriteLinesInUse();
        }
        SetModifiedFlag();
    }
    QString GetFileName() const { return fileName_; }
    void SetFileName(QString name) {
        fileName_ = std::move(name);
        if (RunFlag()) {
            // Write carries only numbers, so the file name goes through SetTextParam, and the
            // group is closed in the same way.
            unit_.SetTextParam(kFileParam, fileName_, 0.0);
            EndGroup();
        }
        SetModifiedFlag();
    }
    float GetFollowFrequency() const { return followFrequency_; }
    void SetFollowFrequency(float hz) { SetSetting(followFrequency_, hz, kFrequencyParam); }
    tv::VBool GetExternalSynchronization() const { return tv::VBool::FromRaw(externalSync_ ? 1 : 0); }
    void SetExternalSynchronization(tv::VBool on) {
        externalSync_ = static_cast<bool>(on);
        if (RunFlag()) {
            Write(kExternalSyncParam, externalSync_ ? 1 : 0);
            EndGroup();
        }
        SetModifiedFlag();
    }
    float GetSynchroLevel() const { return synchroLevel_; }
    void SetSynchroLevel(float level) { SetSetting(synchroLevel_, level, kSyncLevelParam); }
    QString GetSynchroFront() const { return synchroFront_ != 0 ? QStringLiteral("Down") : QStringLiteral("Up"); }
    // Any text other than exactly "Up" is stored as 1, so "up" selects the falling front and reads
    // back as "Down".
    void SetSynchroFront(QString text) { SetSetting(synchroFront_, text != u"Up" ? 1 : 0, kSyncFrontParam); }

    QString GetParameters() const {
        QString text;
        // All ten lines are printed, whatever the number in use. An untouched line reads 0, 2400,
        // 0, 8, 0, 0, 0.000000, 0.000000, 0 with tabs between. The flag is a byte but is promoted
        // to int, so it prints as a number.
        for (const LineSettings& l : lines_)
            text += QString::asprintf("%d\t%d\t%d\t%d\t%d\t%d\t%f\t%f\t%d\n", l.value, l.baudRate, l.parity, l.byteSize,
                                      l.stopBits, l.flag, static_cast<double>(l.timeDelay),
                                      static_cast<double>(l.internalTimeDelay), l.internalDelayPlace);
        return text;
    }
    void SetParameters(QString text) {
        std::size_t row = 0;
        // Blank lines are skipped without using up a row: two texts with an empty line between
        // them fill rows 0 and 1.
        for (const QString& line : (text + u'\n').split(u'\n', Qt::SkipEmptyParts)) {
            // Lines after the tenth are ignored. If the text has fewer, the remaining rows keep
            // their earlier values.
            if (row >= lines_.size()) break;
            ReadLine(line, lines_[row++]);
        }
        // The whole table is stored, but only the lines in use go to the unit.
        if (RunFlag()) WriteLinesInUse();
        SetModifiedFlag();
    }

    // Lines are counted from 0. The pointer to member selects the field to change and the last
    // argument the parameter it is written to, so the two must name the same setting.
    void SetBaudRate(std::int32_t line, std::int32_t v) { SetLineField(line, &LineSettings::baudRate, v, kBaud); }
    void SetParity(std::int32_t line, std::int32_t v) { SetLineField(line, &LineSettings::parity, v, kParity); }
    void SetByteSize(std::int32_t line, std::int32_t v) { SetLineField(line, &LineSettings::byteSize, v, kByteSize); }
    void SetStopBits(std::int32_t line, std::int32_t v) { SetLineField(line, &LineSettings::stopBits, v, kStopBits); }
    void SetTimeDelay(std::int32_t line, float v) { SetLineField(line, &LineSettings::timeDelay, v, kDelay); }
    void SetInternalTimeDelay(std::int32_t line, float v) {
        SetLineField(line, &LineSettings::internalTimeDelay, v, kInnerDelay);
    }
    void SetInternalDelayPlace(std::int32_t line, std::int32_t v) {
        SetLineField(line, &LineSettings::internalDelayPlace, v, kInnerPlace);
    }

private:
    enum Pin { kChannelPin = 1, kModePin, kOnPin };
    // Indices 0 to 7 are global settings, 8 closes a group, 10 selects a line and 11 to 19 are the
    // values of the selected line.
    enum Param : std::int32_t {
        kLineCountParam = 0,
        kFrequencyParam = 1,
        kFileParam = 2,
        kModeParam = 3,
        kExternalSyncParam = 4,
        kSyncChannelParam = 5,
        kSyncLevelParam = 6,
        kSyncFrontParam = 7,
        kGroupEnd = 8,
        kLineParam = 10,
        kValue = 11,
        // The names after this one count on from it, so kBaud is 12 and kInnerPlace is 19. A name
        // inserted between them would shift the rest away from what the unit expects.
        kBaud,
        kParity,
        kByteSize,
        kStopBits,
        kFlag,
        kDelay,
        kInnerDelay,
        kInnerPlace,
        // The index is the command here, 255 for on and 127 for off, and the value written with it
        // is 0.0.
        kOnParam = 255,
        kOffParam = 127,
    };
    static constexpr int kUnitControlId = 1001;
    static constexpr std::int32_t kLines = 10;
    static inline const QString kUnitName = QStringLiteral("TelemetrySender");

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Посылка телеметрии"));
        AddPin(jov::Input(kChannelPin, jov::PinType::IN_POLYSIGNAL, "Канал", "Канал для внешней синхронизации")
                   .At(0, 0.25f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPin(jov::Input(kModePin, jov::PinType::IN_SIGNAL, "Режим", "Текущий режим")
                   .At(0, 0.5f)
                   .Kind(jov::kind::kFloat)
                   .Flags(false, false));
        AddPin(jov::Input(kOnPin, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение посылки телеметрии")
                   .At(0, 0.75f)
                   .Kind(jov::kind::kInteger)
                   .Flags(false, false));
        AddPropertyManagerPin();
        // The unit is created with the component as parent and lives until OnClose. Runs only
        // start and stop it.
        unit_.Create(this, this, kUnitControlId, {}, false);
    }

    // The settings reach the project file through the dispatch interface alone.
    void DoPropExchange(tv::PropExchange&) override {}

    void OnClose() override {
        // The unit goes first, while the component that it was given as parent still exists.
        unit_.Destroy();
        CJovBasicOle::OnClose();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!run) {
            unit_.Stop();
            return;
        }
        // The unit has to be started before the settings can be handed to it, so the writes follow
        // this call.
        unit_.Start(kUnitName);
        Write(kLineCountParam, channelQuantity_);
        Write(kFrequencyParam, followFrequency_);
        unit_.SetTextParam(kFileParam, fileName_, 0.0);
        Write(kModeParam, mode_);
        Write(kExternalSyncParam, externalSync_ ? 1 : 0);
        Write(kSyncChannelParam, syncChannel_);
        Write(kSyncLevelParam, synchroLevel_);
        Write(kSyncFrontParam, synchroFront_);
        // The global settings from the line count to the front form one group, closed here.
        // WriteLinesInUse then closes a group for each line.
        EndGroup();
        WriteLinesInUse();
    }

    void RefreshData(const tv::Arrival& in) override {
        switch (in.pin) {
            case kChannelPin:
                ChooseSyncChannel(in.label);
                break;
            case kModePin:
                // The fraction is cut off, so 2.9 gives mode 2. The mode is kept when idle and
                // written at the next start.
                mode_ = tv::TruncateToInt32(in.AsFloat());
                if (RunFlag()) {
                    Write(kModeParam, mode_);
                    EndGroup();
                }
                break;
            case kOnPin:
                sending_ = in.bits != 0;
                // Unlike the other pins, the command is not followed by EndGroup.
                if (RunFlag()) Write(sending_ ? kOnParam : kOffParam, 0.0);
                break;
            default:
                break;
        }
        // The base class receives each arrival, including those already handled above.
        CJovBasicOle::RefreshData(in);
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kServiceMode) {
            // The low 16 bits are taken as a signed number, so 0xFFFF arrives as -1. The message
            // ends here and does not reach the base class.
            unit_.ShowUnitWindow(static_cast<std::int16_t>(wParam));
            return 0;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    // The first name's id (0 when it is not listed); every listed record of that id selects its position in turn.
    void ChooseSyncChannel(const QString& text) {
        const std::vector<jov::ChannelRecord>& channels = ChannelLists().newChannels;
        const std::vector<jov::channels::ParsedChannel> names = jov::channels::ParseChannelText(text, channels);
        // The test protects the use of front() in the loop below. A text that names no channel
        // puts the position back to 0.
        if (names.empty()) {
            syncChannel_ = 0;
            return;
        }
        // The loop does not stop at a match. For ids 4, 7, 4 and a wanted id of 4 it selects
        // position 0, then 2, and 2 remains. During a run both are written.
        for (std::size_t i = 0; i < channels.size(); ++i) {
            if (channels[i].id != names.front().id) continue;
            syncChannel_ = static_cast<std::int32_t>(i);
            if (RunFlag()) {
                Write(kSyncChannelParam, syncChannel_);
                EndGroup();
            }
        }
    }

    // Items 1 to 9 of a tab-separated line; empty items do not count, items that do not read leave their field.
    static void ReadLine(const QString& line, LineSettings& l) {
        // Since empty items are dropped, later ones move to the left: "1", an empty item and
        // "9600" set the value to 1 and the baud rate to 9600. A column cannot be skipped by
        // leaving it empty.
        const QStringList items = (line + u'\t').split(u'\t', Qt::SkipEmptyParts);
        // ScanInt needs a 32-bit target, so the byte is read through a local. It starts from the
        // present flag, which therefore survives a missing or unreadable item.
        std::int32_t flag = l.flag;
        for (qsizetype i = 0; i < items.size() && i < 9; ++i) {
            const QString& item = items[i];
            switch (i) {
                case 0:
                    ScanInt(item, l.value);
                    break;
                case 1:
                    ScanInt(item, l.baudRate);
                    break;
                case 2:
                    ScanInt(item, l.parity);
                    break;
                case 3:
                    ScanInt(item, l.byteSize);
                    break;
                case 4:
                    ScanInt(item, l.stopBits);
                    break;
                case 5:
                    ScanInt(item, flag);
                    break;
                case 6:
                    ScanFloat(item, l.timeDelay);
                    break;
                case 7:
                    ScanFloat(item, l.internalTimeDelay);
                    break;
                case 8:
                    ScanInt(item, l.internalDelayPlace);
                    break;
            }
        }
        // Only the low eight bits are kept: 300 becomes 44 and -1 becomes 255.
        l.flag = static_cast<std::uint8_t>(flag & 0xFF);
    }

    // Field and value share the type T, so a caller must pass both as the same type. The number
    // becomes a double only when it is written.
    template <class T>
    void SetSetting(T& field, T value, Param param) {
        field = value;
        if (RunFlag()) {
            Write(param, static_cast<double>(field));
            EndGroup();
        }
        SetModifiedFlag();
    }

    template <class T>
    void SetLineField(std::int32_t line, T LineSettings::*field, T value, Param param) {
        // A line outside 0 to 9 is ignored without an error. This test must stay ahead of the
        // array access.
        if (line < 0 || line >= kLines) return;
        // Stored before the run test, so a change made while idle is sent with the next start if
        // the line is then in use.
        lines_[static_cast<std::size_t>(line)].*field = value;
        if (!RunFlag()) return;
        // The line is selected first, since the parameter alone does not say which line it belongs
        // to. This happens even for a line beyond the number in use, whereas a start writes only
        // those in use.
        Write(kLineParam, line);
        Write(param, static_cast<double>(value));
        EndGroup();
    }

    void WriteLinesInUse() {
        // The limit keeps the index inside the table whatever count was set: 15 writes ten lines,
        // and 0 or a negative count writes none.
        for (std::int32_t line = 0; line < std::min(channelQuantity_, kLines); ++line)
            WriteLine(line);
    }
    void WriteLine(std::int32_t line) {
        const LineSettings& l = lines_[static_cast<std::size_t>(line)];
        // This must come before the nine values, which apply to the line selected here. EndGroup
        // then closes the line as one group.
        Write(kLineParam, line);
        Write(kValue, l.value);
        Write(kBaud, l.baudRate);
        Write(kParity, l.parity);
        Write(kByteSize, l.byteSize);
        Write(kStopBits, l.stopBits);
        Write(kFlag, l.flag);
        Write(kDelay, l.timeDelay);
        Write(kInnerDelay, l.internalTimeDelay);
        Write(kInnerPlace, l.internalDelayPlace);
        EndGroup();
    }
    // Integers and floats are both widened to double without loss, so one method serves every
    // numeric parameter.
    void Write(Param index, double value) { unit_.SetParam(index, value); }
    void EndGroup() { Write(kGroupEnd, 0); }

    tv::CDUnit unit_;
    std::int32_t channelQuantity_ = 1;
    QString fileName_;
    float followFrequency_ = 1.0f;
    std::int32_t mode_ = 0;
    bool externalSync_ = false;
    // The position in the channel list, not the channel's id. ChooseSyncChannel turns the one into
    // the other.
    std::int32_t syncChannel_ = 0;
    std::int32_t synchroFront_ = 0;
    float synchroLevel_ = 0;
    bool sending_ = false;
    // The braces give all ten lines the defaults of LineSettings, so a line that was never set
    // still goes out with 2400 baud and 8 data bits.
    std::array<LineSettings, kLines> lines_{};
};

JOV_COMPONENT(CJOVTelemetrySenderCtrl, {.progId = "JOV.TelemetrySender.1",
                                        .name = "Посылка телеметрии",
                                        .group = jov::Group::Unit,
                                        .icon = "⇉",
                                        .help = "Посылка кадров телеметрии по линиям связи с заданными параметрами "
                                                "линий и задержками",
                                        .classId = "{296EA391-25E8-40EA-8815-9B801F00C042}"})
