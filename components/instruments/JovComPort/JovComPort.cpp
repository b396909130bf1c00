// A raw serial line for a project: texts and byte arrays from the inputs go out on a COM port as they are, and what
// the port receives comes out again as a text and as an array of byte values. It speaks no protocol: no framing,
// polling or repeated sends.
#include "base/component.h"
#include "components/instruments/common/serial_port.h"
#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"
#include "platform/window/clock.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

namespace {

enum Pin : std::int32_t { kTextIn = 1, kOnOff, kTextOut, kBytesIn = 5, kBytesOut };

constexpr std::size_t kPiece = CSerialPort::kPieceBytes;
constexpr int kRetryMs = 1000;

constexpr const char* kParityTexts[] = {"No", "Odd", "Even", "Mark", "Space"};

// An element of a byte array as the line takes it: the integer part of the value plus a half, held to a byte; a
// value that is no number goes as 0.
int ByteOf(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

}  // namespace

class CJovComPortCtrl final : public CJovBasicOle {
public:
    CJovComPortCtrl() { output_.SetDouble(-1.0); }
    ~CJovComPortCtrl() override { StopRetrying(); }

    // The misspelt names are the ones stored projects know.
    static void Describe(tv::Members<CJovComPortCtrl>& m) {
        using C = CJovComPortCtrl;
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
        m.Property(1, "PortNumber", "Номер COM-порта", &C::GetPortNumber, &C::SetPortNumber);
        m.Property(2, "Bode", "Скорость обмена, бод", &C::GetBode, &C::SetBode);
        m.Property(3, "Parity", "Чётность: No; Odd; Even; Mark; Space;", &C::GetParity, &C::SetParity);
        m.Property(4, "Data", "Число бит данных", &C::GetData, &C::SetData);
        m.Property(5, "StopBit", "Число стоповых бит: 1; 1.5; 2;", &C::GetStopBit, &C::SetStopBit);
        m.Property(6, "ReadTimeoutInterval", "Интервал между байтами при чтении, мс", &C::Timeout<kReadInterval>,
                   &C::SetTimeout<kReadInterval>);
        m.Property(7, "ReadTimeoutMultiplier", "Множитель времени чтения, мс", &C::Timeout<kReadMultiplier>,
                   &C::SetTimeout<kReadMultiplier>);
        m.Property(8, "ReadTimeoutConstant", "Постоянная времени чтения, мс", &C::Timeout<kReadConstant>,
                   &C::SetTimeout<kReadConstant>);
        m.Property(9, "WriteTimeoutMultiplier", "Множитель времени записи, мс", &C::Timeout<kWriteMultiplier>,
                   &C::SetTimeout<kWriteMultiplier>);
        m.Property(10, "WriteTimeoutConstant", "Постоянная времени записи, мс", &C::Timeout<kWriteConstant>,
                   &C::SetTimeout<kWriteConstant>);
    }

    std::int32_t GetPortNumber() const { return port_.PortNumber(); }
    void SetPortNumber(std::int32_t number) {
        port_.SetPort(number);
        SetModifiedFlag();
    }
    QString GetBode() const { return QString::number(baudRate_); }
    // A text that does not begin with a number keeps the rate, which is applied again.
    void SetBode(const QString& text) {
        if (const auto scanned = tv::ScanInteger(text)) baudRate_ = scanned->value;
        ApplyBaudRate();
        SetModifiedFlag();
    }
    QString GetParity() const {
        return QString::fromUtf8(parity_ >= kParityNone && parity_ < kParitySpace ? kParityTexts[parity_] : "Space");
    }
    void SetParity(const QString& text) {
        parity_ = kParitySpace;
        for (short code = kParityNone; code < kParitySpace; ++code)
            if (text == QString::fromUtf8(kParityTexts[code])) parity_ = code;
        ApplyParity();
        SetModifiedFlag();
    }
    QString GetData() const { return QString::number(byteSize_); }
    // Only the data bits change.
    void SetData(const QString& text) {
        if (const auto scanned = tv::ScanInteger(text))
            byteSize_ = static_cast<short>(std::clamp<std::int32_t>(scanned->value, SHRT_MIN, SHRT_MAX));
        ApplyByteSize();
        SetModifiedFlag();
    }
    QString GetStopBit() const {
        if (stopBits_ == kStopOne) return QStringLiteral("1");
        return stopBits_ == kStopOneAndHalf ? QStringLiteral("1.5") : QStringLiteral("2");
    }
    void SetStopBit(const QString& text) {
        stopBits_ = text == u"1" ? kStopOne : text == u"1.5" ? kStopOneAndHalf : kStopTwo;
        ApplyStopBits();
        SetModifiedFlag();
    }

    enum TimeoutField { kReadInterval, kReadMultiplier, kReadConstant, kWriteMultiplier, kWriteConstant };
    // The time-outs act at the next open of the port.
    template <TimeoutField F>
    std::int32_t Timeout() const {
        return static_cast<std::int32_t>(port_.Timeouts().*kTimeoutFields[F]);
    }
    template <TimeoutField F>
    void SetTimeout(std::int32_t value) {
        port_.Timeouts().*kTimeoutFields[F] = static_cast<std::uint32_t>(value);
        SetModifiedFlag();
    }

private:
    static constexpr std::uint32_t SerialTimeouts::*kTimeoutFields[] = {
        &SerialTimeouts::readInterval, &SerialTimeouts::readTotalMultiplier, &SerialTimeouts::readTotalConstant,
        &SerialTimeouts::writeTotalMultiplier, &SerialTimeouts::writeTotalConstant};

    // A setting the port took is kept as the port has it; a refused one keeps the value asked for.
    template <class T>
    static void Keep(int result, T& field, T applied) {
        if (result == CSerialPort::kOk) field = applied;
    }
    void ApplyBaudRate() {
        int applied = baudRate_;
        Keep(port_.SetBaudRate(baudRate_, &applied), baudRate_, applied);
    }
    void ApplyParity() {
        short applied = parity_;
        Keep(port_.SetParity(parity_, &applied), parity_, applied);
    }
    void ApplyByteSize() {
        short applied = byteSize_;
        Keep(port_.SetByteSize(byteSize_, &applied), byteSize_, applied);
    }
    void ApplyStopBits() {
        short applied = stopBits_;
        Keep(port_.SetStopBits(stopBits_, &applied), stopBits_, applied);
    }

    void OnCreate() override {
        const QString name = QStringLiteral("Интерфейс RS-232");
        SetNumberedCaption(name);
        using jov::PinType;
        AddPin(jov::Input(kTextIn, PinType::IN_STRING, "Входная строка", "Строка отправляемых данные")
                   .At(0.25f)
                   .Kind(jov::kind::kText));
        AddPin(jov::Input(kOnOff, PinType::IN_BOOL, "Вкл\\Выкл", "Начало работы по интерфейсу RS-232")
                   .At(0.75f)
                   .Kind(jov::kind::kInteger));
        AddPin(jov::Output(kTextOut, PinType::OUT_STRING, "Выходная строка", "Строка принятых данных")
                   .At(1.0f / 3)
                   .Kind(jov::kind::kText));
        // The property-manager pin comes amid the others, as number 4: stored links know the array pins as 5 and 6.
        AddPropertyManagerPin();
        AddPin(jov::Input(kBytesIn, PinType::IN_PARRAY, "Входные данные", "Отправляемые данные в бинарном виде")
                   .At(0.5f)
                   .Kind(jov::kind::kFloatArray));
        AddPin(jov::Output(kBytesOut, PinType::OUT_PARRAY, "Выходные данные", "Получаемые данные в бинарном виде")
                   .At(2.0f / 3)
                   .Kind(jov::kind::kFloatArray));
        output_.kind = jov::kind::kText;
        port_.SetOwnerWindow(Handle(), [this](QByteArrayView piece) { OnReceived(piece); });
    }

    void DoPropExchange(tv::PropExchange& exchange) override {
        ExchangeBaseProperties(exchange, 0x30000);
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (run) {
            OpenLine();
            // A port that is missing, held by another program or gone (an adapter pulled) is tried again.
            if (retry_ == 0) retry_ = tv::Clock::Start(kRetryMs, true, [this] { Recover(); });
        } else {
            StopRetrying();
            port_.Close();
        }
    }

    void OpenLine() {
        port_.SetPort(port_.PortNumber());
        port_.Open();
        ApplyBaudRate();
        ApplyParity();
        ApplyByteSize();
        ApplyStopBits();
        port_.StartReading();
    }
    void Recover() {
        if (port_.IsOpen() && !port_.Lost()) return;
        port_.Close();
        OpenLine();
    }
    void StopRetrying() {
        if (retry_ != 0) tv::Clock::Stop(std::exchange(retry_, 0));
    }
    void OnClose() override {
        StopRetrying();
        CJovBasicOle::OnClose();
    }

    bool On() const { return onOff_ != 0; }

    void RefreshData(const tv::Arrival& in) override {
        if (in.pin == kOnOff) onOff_ = in.bits;
        CJovBasicOle::RefreshData(in);
    }

    void RefreshData2(const tv::ArrayArrival& in) override {
        if (in.pin == kBytesIn && On()) {
            const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(in.count, 0, kPiece));
            for (std::size_t i = 0; i < n; ++i)
                sendBytes_[i] = ByteOf(in.array.FloatAt(i));
            port_.WriteBytes(std::span<const int>(sendBytes_.data(), n));
        }
        CJovBasicOle::RefreshData2(in);
    }

    // Texts go out from the scheme instance, the only one this component has.
    void RefreshDataU(const tv::TypedArrival& in) override {
        if (in.pin == kTextIn && On() && in.value != nullptr && in.value->kind == jov::kind::kText) {
            if (const QString* text = in.value->Text()) port_.Write(*text);
        }
        CJovBasicOle::RefreshDataU(in);
    }

    // Each piece the reader hands over is one text and one array; pieces are never joined into lines.
    void OnReceived(QByteArrayView piece) {
        if (!RunFlag() || !On()) return;
        const std::span<float> values = receivedValues_.WritableFloats();
        std::fill(values.begin(), values.end(), 0.0f);
        for (qsizetype i = 0; i < piece.size(); ++i)
            values[static_cast<std::size_t>(i)] = static_cast<float>(static_cast<unsigned char>(piece[i]));
        output_.payload = tv::DecodeCp1251(piece);
        SendTypedValue(kTextOut, HelpString(), &output_);
        SendArray(kBytesOut, HelpString(), receivedValues_, static_cast<std::int32_t>(piece.size()),
                  jov::kind::kFloatArray);
        output_.payload = std::monostate{};
    }

    std::int32_t baudRate_ = 9600;
    short parity_ = kParityNone;
    short byteSize_ = 8;
    short stopBits_ = kStopOne;
    std::uint32_t onOff_ = 0;
    std::array<int, kPiece> sendBytes_{};
    tv::ArrayView receivedValues_ = tv::ArrayView::NewFloats(kPiece);
    tv::Clock::TimerId retry_ = 0;
    tv::TypedValue output_{.kind = -1};  // pin 3's record: always a text once the window is made
    CSerialPort port_;                   // last: its reader ends before what it delivers to goes
};

JOV_COMPONENT(CJovComPortCtrl, {.progId = "JOV.ComPort.1",
                                .name = "Интерфейс RS-232",
                                .group = jov::Group::Instrument,
                                .icon = "RS",
                                .help = "Передаёт строки и массивы байтов в COM-порт и выдаёт принятые из него данные "
                                        "строкой и массивом"})
