// The component side of a bench instrument: a CJovBasicOle that owns the poll engine, the COM port number and the
// run and stop of the project. An instrument component derives from it, describes its own members after
// DescribeFrame, adds its pins in AddInstrumentPins and fills in the table of InstrumentTable.
#pragma once

#include "base/jov_basic_ole.h"
#include "components/instruments/common/instrument_texts.h"
#include "components/instruments/common/poll_engine.h"

#include <QString>

class CJovInstrumentFrame : public CJovBasicOle, protected jov::instruments::InstrumentTable {
public:
    static constexpr std::int32_t kMinPort = 1;
    static constexpr std::int32_t kMaxPort = 100;

    template <class T>
    static void DescribeFrame(tv::Members<T>& m) {
        using F = CJovInstrumentFrame;
        m.Property(1, "PortNumber", "Номер COM-порта", &F::GetPortNumber, &F::SetPortNumber);
    }

    std::int32_t GetPortNumber() const { return portNumber_; }
    // Kept within 1..100; an open port moves to the new number at once (or the instrument restarts there, as its
    // behaviour says).
    void SetPortNumber(std::int32_t number);

protected:
    CJovInstrumentFrame(QString displayName, std::uint32_t propertyVersion, jov::instruments::Behaviour behaviour);

    // The instrument's pins, in pin-number order; the property-manager pin follows.
    virtual void AddInstrumentPins() = 0;

    // Queues a command while the project runs; a stopped instrument takes its settings with the next start-up.
    void QueueWhileRunning(QByteArray text, int setting = 0);
    // A measured value on its output pin, labelled with the help text.
    void SendReading(std::int32_t pin, float value) { SendValue(pin, HelpString(), value); }
    // The answer of the instruments that reply one line: whole at a line feed, its reading sent on `pin` (the last
    // one again for a line without a number, none before the first number).
    jov::instruments::Reply ReadingAtLineFeed(const QByteArray& reply, jov::instruments::LineReading& reading,
                                              std::int32_t pin);
    // A BaudRate property's setter: a rate outside `accepted` becomes 9600 and an open port takes it at once. Gives
    // the value to keep, the one in force (the requested one when the port refused it).
    std::int32_t TakeBaudRate(std::int32_t requested, std::span<const int> accepted);

    jov::instruments::PollEngine& Engine() { return engine_; }

    void OnCreate() override;
    // A control closed while it runs (or still stops) ends as the stop does: the stop commands go out first.
    void OnClose() override;
    void DoPropExchange(tv::PropExchange& exchange) override;
    void SetRunMode(bool run) override;
    void Report(const QString& text) override { ReportFailure(text); }

private:
    QString displayName_;
    std::uint32_t propertyVersion_;
    std::int32_t portNumber_ = 1;
    // A member of the base, so it goes after the instrument's own fields: the run ends at OnClose, while the
    // instrument is whole, and the engine's destructor only covers a control that was never closed.
    jov::instruments::PollEngine engine_;
};
