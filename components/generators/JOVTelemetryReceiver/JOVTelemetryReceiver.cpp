// Telemetry reception: the settings of the serial device (COM or FTDI, port and format), of the framing (by
// synchronisation bytes or by a count of bytes) and of the data the unit sends, handed to the suite's telemetry
// receiver at every run start; every packet that the unit receives leaves as a float array, and an array on the input
// can go to the unit as text.
#include "base/component.h"
#include "base/host_buffer.h"
#include "components/channels/common/unit_front.h"
#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The receiver's parameter block: the unit client followed by the telemetry settings.
struct TelemetryBlock : jov::channels::CUnit {
    std::int32_t portNumber = 1;
    std::int32_t baudRate = 2400;
    std::int32_t byteSize = 8;
    // Position in kParityNames, from 0 to 4. The same number is written to the unit.
    std::int32_t parity = 0;
    // A code and not a count: 0 means 1 stop bit, 1 means 1.5 and 2 means 2.
    std::int32_t stopBits = 0;
    std::int32_t receiveType = 0;
    QString synchroBytes = QStringLiteral("00;");
    std::int32_t byteQuantity = 10;
    QString textFilter;
    // Set by the switch pin alone, and tested against 0 rather than 1, so any nonzero arrival
    // counts as on.
    std::int32_t receptionOn = 1;
    std::int32_t deviceType = 0;
    QString pathToFile;
    // These start as 1, while the property setters store the raw value, so a field set to true
    // holds -1.
    std::int32_t read = 1, write = 1, cycle = 1;
    std::int32_t stQuantity = 10;
    std::int32_t freq = 50;
    std::int32_t packNum = 1;
    // Position in kSourceNames. RefreshData2 sends its text only when this is 1.
    std::int32_t dataSource = 0;
};

// The order of the names is the encoding: a text is stored as its position and that number goes to
// the unit. "Чет" at position 2 is written as 2, so moving a name would change what the unit
// receives.
const std::array<QString, 5> kParityNames = {QStringLiteral("Нет"), QStringLiteral("Нечет"), QStringLiteral("Чет"),
                                             QStringLiteral("Маркер"), QStringLiteral("Пробел")};
const std::array<QString, 2> kReceiveTypeNames = {QStringLiteral("Синхронизация по байтам"),
                                                  QStringLiteral("По количеству байт")};
const std::array<QString, 2> kDeviceNames = {QStringLiteral("COM"), QStringLiteral("FTDI")};
const std::array<QString, 2> kSourceNames = {QStringLiteral("Файл"), QStringLiteral("Вход компонента")};

// The match is exact, with case taken into account. A text that is not in the table gives -1,
// which the setters treat as unknown.
template <std::size_t N>
int IndexOf(const std::array<QString, N>& names, const QString& text) {
    const auto it = std::find(names.begin(), names.end(), text);
    return it != names.end() ? static_cast<int>(it - names.begin()) : -1;
}

template <std::size_t N>
QString NameOf(const std::array<QString, N>& names, std::int32_t value) {
    // The sign is tested before the cast to an unsigned index. A value outside the table gives an
    // empty text, not a read past the array: with two names, 2 or -1 gives "".
    return value >= 0 && std::cmp_less(value, N) ? names[static_cast<std::size_t>(value)] : QString();
}

// A leading "%d" of the text; a text that does not read leaves the field.
void ScanInt(const QString& text, std::int32_t& out) {
    if (const auto scanned = tv::ScanInteger(text)) out = scanned->value;
}

}  // namespace

// The settings live directly in the unit's block, so there is no second copy to keep in step. A
// setter changes the block and, during a run, writes the one parameter. The complete set goes out
// from WriteBlock, which the settle timer calls after each successful start.
class CJOVTelemetryReceiverCtrl final : public jov::channels::CUnitFrontCtrl {
public:
    static void Describe(tv::Members<CJOVTelemetryReceiverCtrl>& m) {
        using C = CJOVTelemetryReceiverCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "PortNumber", "Номер порта (от 0 до 99)", &C::GetPortNumber, &C::SetPortNumber);
        m.Property(2, "BaudRate", "Скорость приёма, бод", &C::GetBaudRate, &C::SetBaudRate);
        m.Property(3, "ByteSize", "Число бит данных в байте", &C::GetByteSize, &C::SetByteSize);
        m.Property(4, "Parity", "Чётность: \"Нет\", \"Нечет\", \"Чет\", \"Маркер\" или \"Пробел\"", &C::GetParity,
                   &C::SetParity);
        m.Property(5, "StopBits", "Стоповые биты: \"1\", \"1.5\" или \"2\"", &C::GetStopBits, &C::SetStopBits);
        m.Property(6, "ReceiveType", "Выделение пакетов: по байтам синхронизации или по количеству байт",
                   &C::GetReceiveType, &C::SetReceiveType);
        m.Property(7, "SynchroBytes", "Байты синхронизации в шестнадцатеричном виде через \";\"", &C::GetSynchroBytes,
                   &C::SetSynchroBytes);
        m.Property(8, "ByteQuantity", "Число байт в пакете", &C::GetByteQuantity, &C::SetByteQuantity);
        m.Property(9, "TextFilter", "Фильтр текста", &C::GetTextFilter, &C::SetTextFilter);
        m.Property(10, "DeviceType", "Тип устройства: \"COM\" или \"FTDI\"", &C::GetDeviceType, &C::SetDeviceType);
        m.Property(11, "PathToFile", "Файл передаваемых данных", &C::GetPathToFile, &C::SetPathToFile);
        m.Property(12, "Read", "Приём данных из линии", &C::GetRead, &C::SetRead);
        m.Property(13, "Write", "Передача данных в линию", &C::GetWrite, &C::SetWrite);
        m.Property(14, "Cycle", "Передавать файл по кругу", &C::GetCycle, &C::SetCycle);
        m.Property(15, "StQuantity", "Число передаваемых строк файла", &C::GetStQuantity, &C::SetStQuantity);
        m.Property(16, "Freq", "Частота передачи пакетов, Гц", &C::GetFreq, &C::SetFreq);
        m.Property(17, "PackNum", "Число пакетов за одну передачу", &C::GetPackNum, &C::SetPackNum);
        m.Property(18, "DataSource", "Источник передаваемых данных: \"Файл\" или \"Вход компонента\"",
                   &C::GetDataSource, &C::SetDataSource);
    }

    std::int32_t GetPortNumber() const { return unit_.portNumber; }
    // The port is limited before it is stored, so 150 becomes 99 and -5 becomes 0, and the
    // property reads back the limited value.
    void SetPortNumber(std::int32_t v) { Store(unit_.portNumber, std::clamp(v, 0, 99), kPortParam); }
    QString GetBaudRate() const { return QString::number(unit_.baudRate); }
    // The property is text but the field is a number. "9600" is stored as 9600, while "abc" leaves
    // the old rate in place.
    void SetBaudRate(QString text) { StoreScanned(unit_.baudRate, text, kBaudParam); }
    QString GetByteSize() const { return QString::number(unit_.byteSize); }
    void SetByteSize(QString text) { StoreScanned(unit_.byteSize, text, kByteSizeParam); }
    QString GetParity() const { return NameOf(kParityNames, unit_.parity); }
    void SetParity(QString text) { StoreChoice(unit_.parity, IndexOf(kParityNames, text), kParityParam); }
    QString GetStopBits() const {
        // Every code other than 0 and 1 reads as "2", which matches the setter's fallback.
        return unit_.stopBits == 0   ? QStringLiteral("1")
               : unit_.stopBits == 1 ? QStringLiteral("1.5")
                                     : QStringLiteral("2");
    }
    // There is no unknown case here: a text other than "1" or "1.5" is stored as code 2.
    void SetStopBits(QString text) { Store(unit_.stopBits, text == u"1" ? 0 : text == u"1.5" ? 1 : 2, kStopParam); }
    QString GetReceiveType() const { return NameOf(kReceiveTypeNames, unit_.receiveType); }
    void SetReceiveType(QString text) {
        StoreChoice(unit_.receiveType, IndexOf(kReceiveTypeNames, text), kReceiveTypeParam);
    }
    QString GetSynchroBytes() const { return unit_.synchroBytes; }
    void SetSynchroBytes(QString text) { StoreText(unit_.synchroBytes, std::move(text), kSyncBytesParam); }
    std::int32_t GetByteQuantity() const { return unit_.byteQuantity; }
    void SetByteQuantity(std::int32_t v) { Store(unit_.byteQuantity, v, kByteCountParam); }
    QString GetTextFilter() const { return unit_.textFilter; }
    void SetTextFilter(QString text) {
        unit_.textFilter = std::move(text);
        SetModifiedFlag();
    }
    QString GetDeviceType() const { return NameOf(kDeviceNames, unit_.deviceType); }
    // An unknown device changes nothing at all; a known one is written with the port settings after it.
    void SetDeviceType(QString text) {
        const int device = IndexOf(kDeviceNames, text);
        if (device < 0) return;
        unit_.deviceType = device;
        if (RunFlag()) {
            // The same order as in WriteBlock, the device first and then the port group.
            unit_.SetParam(kDeviceParam, unit_.deviceType);
            WritePort();
        }
        SetModifiedFlag();
    }
    QString GetPathToFile() const { return unit_.pathToFile; }
    void SetPathToFile(QString text) { StoreText(unit_.pathToFile, std::move(text), kFileParam); }
    // The stored number as it came: true travels as -1.
    tv::VBool GetRead() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(unit_.read)); }
    void SetRead(tv::VBool v) { Store(unit_.read, std::int32_t{v.raw}, kReadParam); }
    tv::VBool GetWrite() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(unit_.write)); }
    void SetWrite(tv::VBool v) { Store(unit_.write, std::int32_t{v.raw}, kWriteParam); }
    tv::VBool GetCycle() const { return tv::VBool::FromRaw(static_cast<std::int16_t>(unit_.cycle)); }
    void SetCycle(tv::VBool v) { Store(unit_.cycle, std::int32_t{v.raw}, kCycleParam); }
    std::int32_t GetStQuantity() const { return unit_.stQuantity; }
    void SetStQuantity(std::int32_t v) { Store(unit_.stQuantity, v, kLinesParam); }
    std::int32_t GetFreq() const { return unit_.freq; }
    void SetFreq(std::int32_t v) { Store(unit_.freq, v, kRateParam); }
    std::int32_t GetPackNum() const { return unit_.packNum; }
    void SetPackNum(std::int32_t v) { Store(unit_.packNum, v, kPacketsParam); }
    QString GetDataSource() const { return NameOf(kSourceNames, unit_.dataSource); }
    void SetDataSource(QString text) {
        const int source = IndexOf(kSourceNames, text);
        // An unknown source returns before Store, so nothing is written and the modified flag is
        // not raised. This differs from StoreChoice, which writes the old value again.
        if (source < 0) return;
        Store(unit_.dataSource, source, kSourceParam);
    }

private:
    enum Pin { kOnPin = 1, kDataPin, kTextsPin, kInputPin };
    // These numbers are the indices that the unit expects in SetParam and SetTextParam, so they
    // must not be renumbered to suit the order of the properties.
    enum Param : std::int32_t {
        kPortParam = 0,
        kBaudParam = 1,
        kByteSizeParam = 2,
        kParityParam = 3,
        kStopParam = 4,
        kLinesParam = 5,
        kReceiveTypeParam = 6,
        kSyncBytesParam = 7,
        kByteCountParam = 8,
        kDeviceParam = 9,
        kReadParam = 10,
        kWriteParam = 11,
        kCycleParam = 12,
        kRateParam = 13,
        kFileParam = 14,
        kPacketsParam = 15,
        kInputTextParam = 16,
        kSourceParam = 17,
        // For reception the index itself is the command: 255 switches on and 127 switches off, and
        // the value sent with either is 0.0.
        kOnParam = 255,
        kOffParam = 127,
    };
    static constexpr std::int32_t kPacketKind = 0;
    // Number of elements asked of the host for each buffer, and the size of the component's own
    // result buffer when the host gives none.
    static constexpr std::int32_t kBufferSize = 500000;
    // The unit is given a second after its start before the settings go to it.
    static constexpr std::uint32_t kSettleTimer = 7301;
    static constexpr tv::Clock::Ms kSettleMs = 1000;

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Приемник телеметрии"));
        AddPin(jov::Input(kOnPin, jov::PinType::IN_BOOL, "Вкл\\Выкл", "Включение приемника")
                   .At(0, 1.0f / 3)
                   .Kind(jov::kind::kInteger)
                   .Flags(true, false));
        AddPin(jov::Output(kDataPin, jov::PinType::OUT_PARRAY, "{ Данные }", "Текущая телеметрическая информация")
                   .At(1, 1.0f / 3)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(true, true));
        AddPin(
            jov::Output(kTextsPin, jov::PinType::OUT_PARRAY_STRING, "{ Данные }", "Текущая телеметрическая информация")
                .At(1, 2.0f / 3)
                .Kind(jov::kind::kStringArray)
                .Flags(true, true));
        AddPin(jov::Input(kInputPin, jov::PinType::IN_PARRAY, "Данные", "Входная информация")
                   .At(0, 2.0f / 3)
                   .Kind(jov::kind::kFloatArray)
                   .Flags(true, false));
        AddPropertyManagerPin();
        // The unit only gets its parent and name here. The connection is made and dropped in
        // SetRunMode.
        unit_.SetParent(this, this);
        unit_.SetUnitName(QStringLiteral("TelemetryReceiver"));
        // Buffers are requested once, at creation, so that resultBuffer_ is ready before the first
        // packet is read in OnUnitResult.
        RequestBuffer(jov::event::kGetFloatBuffer, firstBuffer_);
        RequestBuffer(jov::event::kGetStringBuffer, stringBuffer_);
        RequestBuffer(jov::event::kGetFloatBuffer, resultBuffer_);
        // Without a buffer from the host the packets still go out, from a buffer of the component's own.
        if (resultBuffer_.Kind() != tv::ElementKind::Float || resultBuffer_.Count() == 0)
            resultBuffer_ = tv::ArrayView::NewFloats(kBufferSize);
    }

    void RequestBuffer(tv::DispId event, tv::ArrayView& buffer) {
        jov::RequestHostBuffer(*this, event, kBufferSize, buffer);
    }

    // Only the base properties pass through here; no telemetry setting is exchanged by this
    // method.
    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The timer is stopped on both start and stop. Otherwise a timer left from a run that
        // ended within its first second could fire early in the next run and cut the settling time
        // short.
        KillTimer(kSettleTimer);
        // Connect is called for a stop as well, with 0. Only an answer of 1 leads on to the window
        // call and the timer, so after a failed start WriteBlock is not scheduled.
        if (unit_.Connect(run ? 1 : 0) != 1) return;
        unit_.ShowUnitWindow(0);
        SetTimer(kSettleTimer, kSettleMs);
    }

    void OnTimer(std::uint32_t id) override {
        if (id == kSettleTimer) {
            // Stopping the timer at its first tick makes it a single shot, so the block is written
            // once per start.
            KillTimer(kSettleTimer);
            // The run may have ended while the timer was pending, so the flag is tested again
            // before anything is written.
            if (RunFlag()) WriteBlock();
            return;
        }
        CJovBasicOle::OnTimer(id);
    }

    // The whole block, the line count and the data source included, then reception on or off.
    void WriteBlock() {
        // Tested at the moment of writing, because a whole second has passed since the connection
        // was made.
        if (!unit_.Writable()) return;
        unit_.SetParam(kDeviceParam, unit_.deviceType);
        WritePort();
        unit_.SetParam(kReceiveTypeParam, unit_.receiveType);
        unit_.SetTextParam(kSyncBytesParam, unit_.synchroBytes, 0.0);
        unit_.SetParam(kByteCountParam, unit_.byteQuantity);
        unit_.SetParam(kReadParam, unit_.read);
        unit_.SetParam(kWriteParam, unit_.write);
        unit_.SetParam(kCycleParam, unit_.cycle);
        unit_.SetParam(kRateParam, unit_.freq);
        unit_.SetTextParam(kFileParam, unit_.pathToFile, 0.0);
        unit_.SetParam(kPacketsParam, unit_.packNum);
        unit_.SetParam(kLinesParam, unit_.stQuantity);
        unit_.SetParam(kSourceParam, unit_.dataSource);
        // Reception is switched last, after all the settings, so the receiver does not begin with
        // half of them. With receptionOn at 1 index 255 is written, with 0 index 127.
        unit_.SetParam(unit_.receptionOn != 0 ? kOnParam : kOffParam, 0.0);
    }
    // The port group is kept apart because SetDeviceType writes it again after a change of device.
    void WritePort() {
        unit_.SetParam(kPortParam, unit_.portNumber);
        unit_.SetParam(kBaudParam, unit_.baudRate);
        unit_.SetParam(kByteSizeParam, unit_.byteSize);
        unit_.SetParam(kParityParam, unit_.parity);
        unit_.SetParam(kStopParam, unit_.stopBits);
    }

    // The field is updated whether or not a run is on, so a change made while idle goes out with
    // the next WriteBlock. A change made in the settling second is written at once and then again
    // with the whole block.
    void Store(std::int32_t& field, std::int32_t value, Param param) {
        field = value;
        if (RunFlag()) unit_.SetParam(param, field);
        SetModifiedFlag();
    }
    void StoreScanned(std::int32_t& field, const QString& text, Param param) {
        ScanInt(text, field);
        // The field serves as both target and value, which works because the value is passed by
        // copy. After an unreadable text this writes the old number again: "abc" with 2400 stored
        // sends 2400.
        Store(field, field, param);
    }
    // A text that names no choice keeps the value, which is written all the same.
    void StoreChoice(std::int32_t& field, int choice, Param param) {
        Store(field, choice >= 0 ? choice : field, param);
    }
    // The counterpart of Store for texts, with the same rule: keep first, write only during a run,
    // then mark as modified.
    void StoreText(QString& field, QString text, Param param) {
        field = std::move(text);
        if (RunFlag()) unit_.SetTextParam(param, field, 0.0);
        SetModifiedFlag();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOnPin) {
            // The state is kept even when idle, since WriteBlock reads it to choose between the on
            // and off commands.
            unit_.receptionOn = in.AsInt();
            if (RunFlag()) unit_.SetParam(unit_.receptionOn != 0 ? kOnParam : kOffParam, 0.0);
        }
        CJovBasicOle::RefreshData(in);
    }

    // Each value is a byte offset by one; 255 and above (and what is not a number) end the text there.
    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin != kInputPin) return;
        // The count is tested for its sign before the cast, as a negative number would turn into a
        // huge unsigned one. The smaller of count and array size is used: a count of 5 with 3
        // elements gives 3.
        const std::size_t n =
            in.count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(in.count), in.array.Count()) : 0;
        // One byte more than the data is set to 0, so the search for the end below finds a zero
        // even when no value produced one.
        bytes_.assign(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const float x = in.array.FloatAt(i);
            // fmin returns the other operand when one is not a number, so such a value becomes 255
            // and then 256. An ordinary value just moves up by one: 64 gives 65, the letter A.
            const float v = std::fmin(x, 255.0f) + 1.0f;
            // 256 masked with 0xFF is 0, which ends the text; -1 also gives 0 through the added
            // one. Fractions are cut off, so 64.7 gives 65. The lower limit keeps minus infinity
            // within the range of the integer conversion.
            bytes_[i] = static_cast<std::uint8_t>(static_cast<std::int64_t>(std::fmax(v, -2.0e9f)) & 0xFF);
        }
        // The bytes are converted on each arrival at this pin, but they are sent only when the
        // component input is the chosen source and the unit has a window.
        if (unit_.dataSource != 1 || !unit_.HasWindow()) return;
        // Only the bytes before the first zero are sent. An array that starts with 255 therefore
        // gives an empty text, which is still sent.
        const auto end = std::find(bytes_.begin(), bytes_.end(), std::uint8_t{0});
        const QByteArrayView text(reinterpret_cast<const char*>(bytes_.data()), end - bytes_.begin());
        // The bytes are read as Windows-1251, so values above 127 become Cyrillic letters and
        // other signs of that code page.
        unit_.SetTextParam(kInputTextParam, tv::DecodeCp1251(text), 0.0);
    }

    jov::channels::CUnit& Unit() override { return unit_; }

    void OnUnitResult() override {
        // While reception is off, a result is dropped before it is read into the buffer.
        if (unit_.receptionOn == 0) return;
        std::int32_t count = 0, kind = -1;
        // kind starts as -1 so that a call which leaves it untouched cannot pass for a packet,
        // whose kind is 0. Only a return value of 0 lets the packet through.
        if (unit_.ReadResult(count, resultBuffer_, kind) != 0 || kind != kPacketKind || count == 0) return;
        // A negative count is raised to 0 and a large one is cut to the buffer: 600000 with room
        // for 500000 sends 500000 values.
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), resultBuffer_.Count());
        if (n == 0) return;
        // The buffer is longer than most packets can be expected to fill, so the length travels
        // beside it. Elements past n may belong to an earlier packet.
        SendArray(kDataPin, HelpString(), resultBuffer_, static_cast<std::int32_t>(n), jov::kind::kFloatArray);
    }

    TelemetryBlock unit_;
    tv::ArrayView firstBuffer_, stringBuffer_, resultBuffer_;
    // Holds the last input array as bytes plus the closing zero. As a member it keeps its memory,
    // so assign need not allocate again for an array of the same size or smaller.
    std::vector<std::uint8_t> bytes_;
};

JOV_COMPONENT(CJOVTelemetryReceiverCtrl, {.progId = "JOV.TelemetryReceiver.1",
                                          .name = "Приемник телеметрии",
                                          .group = jov::Group::Unit,
                                          .icon = "⇇",
                                          .help = "Приём пакетов телеметрии с последовательного порта и выдача их "
                                                  "массивом",
                                          .classId = "{A27FD259-7D57-41CA-8AE1-46F5252709D9}",
                                          .compInfoProgId = "JOV.TelemetryReceiever.1"})
