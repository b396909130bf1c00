// The simulated instruments' command sets and replies.
#include "tools/simulated-instruments/models.h"

#include "platform/files/numbers.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>

namespace jov::simulated {
namespace {

// Reads the argument that Starts leaves after a command's name. The supplies' switches compare the
// result with 0, so "OUT1" turns an output on and "OUT0" turns it off.
double Number(QByteArrayView text) {
    return tv::LeadingNumber(QString::fromLatin1(text));
}

QByteArray Fixed(double value, int decimals) {
    return tv::FormatFixed(value, decimals).toLatin1();
}

// The text after a command's name, when the command starts with it.
bool Starts(QByteArrayView command, QByteArrayView name, QByteArrayView* rest = nullptr) {
    // The comparison is case-sensitive and matches a mere prefix, so where one command's name
    // begins another's, a model has to compare the whole text instead. Without a match, rest keeps
    // its old value.
    if (!command.startsWith(name)) return false;
    // A view into the command's own bytes, valid only as long as they are. Trimming makes "VSET1
    // 5" and "VSET15" give the same argument.
    if (rest) *rest = command.sliced(name.size()).trimmed();
    return true;
}

// A supply's channel: what it is set to and what it gives.
struct Channel {
    // These are settings, kept whether the output is on or off. The models hold the switch
    // separately and answer measurements with 0 while it is off.
    double volt = 0, curr = 0;
};

// MCA 750-3000: "u", "i", "f" set; "N0" or "N1" selects voltage or current, "?" reads it with its marker.
class Mca750 final : public InstrumentModel {
public:
    Mca750() : InstrumentModel("\n") {}
    QString Name() const override { return QStringLiteral("MCA 750-3000"); }
    // Reports the setting even with the output off, unlike the "?" query. A name not listed gives
    // the output state, as in the other supply models.
    double Value(QStringView name) const override {
        if (name == u"volt") return out_.volt;
        if (name == u"curr") return out_.curr;
        return on_ ? 1 : 0;
    }

private:
    QByteArray Command(QByteArrayView c) override {
        QByteArrayView rest;
        if (Starts(c, "u", &rest)) out_.volt = Number(rest);
        if (Starts(c, "i", &rest)) out_.curr = Number(rest);
        if (Starts(c, "f", &rest)) on_ = Number(rest) != 0;
        if (Starts(c, "N", &rest)) current_ = Number(rest) != 0;
        // The N command chooses what is read and the answer's marker tells which: after "u12.5",
        // "f1" and "N0" the reply is "12.50VN"; with "i0.5" and "N1" it is "0.5000AN".
        if (c == "?") {
            if (current_) return Fixed(on_ ? out_.curr : 0, 4) + "AN";
            return Fixed(on_ ? out_.volt : 0, 2) + "VN";
        }
        return {};
    }
    Channel out_;
    bool on_ = false, current_ = false;
};

// PSH-3610 (SCPI): one poll line asks for seven values, answered a line each.
class Psh3610 final : public InstrumentModel {
public:
    // The speed is the one chosen on the panel.
    Psh3610() : InstrumentModel("\n", LineSpec{.baud = 0}) {}
    QString Name() const override { return QStringLiteral("PSH-3610"); }
    double Value(QStringView name) const override {
        if (name == u"volt") return out_.volt;
        if (name == u"curr") return out_.curr;
        if (name == u"ovp") return ovp_;
        if (name == u"ocp") return ocp_;
        return on_ ? 1 : 0;
    }

protected:
    // Replaces the common splitting because that would break the poll line at its semicolons and
    // hand over pieces. Only the poll line produces an answer; commands on other lines change
    // state silently.
    QByteArray Take(QByteArray& pending) override {
        // The poll line is one request of seven answers, whatever its separators.
        QByteArray answer;
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.contains("meas:volt?")) {
                const double volt = on_ ? out_.volt : 0, curr = on_ ? out_.curr : 0;
                // The order is the protocol: measured voltage and current, set current, set
                // voltage, current protection, voltage protection, output. With 12 V and 1 A set
                // and the output on, the first four lines are 12.000, 1.000, 1.000 and 12.000.
                for (const double v : {volt, curr, out_.curr, out_.volt, double(ocp_), ovp_, on_ ? 1.0 : 0.0})
                    answer += Fixed(v, 3) + "\n";
                // Nothing else on a poll line is carried out.
                continue;
            }
            for (const QByteArray& command : line.split(';'))
                answer += Command(command.trimmed());
        }
        return answer;
    }

private:
    QByteArray Command(QByteArrayView c) override {
        QByteArrayView rest;
        // Brings back the values the model starts with, output off included.
        if (Starts(c, "*rst")) {
            out_ = {};
            ovp_ = 38;
            ocp_ = on_ = false;
        } else if (Starts(c, ":chan1:prot:volt", &rest))
            ovp_ = Number(rest);
        else if (Starts(c, ":chan1:prot:curr", &rest))
            ocp_ = Number(rest) != 0;
        else if (Starts(c, ":chan1:volt", &rest))
            out_.volt = Number(rest);
        else if (Starts(c, ":chan1:curr", &rest))
            out_.curr = Number(rest);
        else if (Starts(c, ":outp:stat", &rest))
            on_ = Number(rest) != 0;
        return {};
    }
    Channel out_;
    double ovp_ = 38;
    bool ocp_ = false, on_ = false;
};

// PPE-3323 and LPS-305: two channels; queries answer a line (PPE: ends in CR; LPS: value, then "OK").
class TwoChannelSupply final : public InstrumentModel {
public:
    // One class plays both supplies: the flag picks the line ending, the name, the form of the
    // queries and the form of the replies.
    explicit TwoChannelSupply(bool lps) : InstrumentModel(lps ? "\r\n" : "\n", LineSpec{.baud = 2400}), lps_(lps) {}
    QString Name() const override { return lps_ ? QStringLiteral("LPS-305") : QStringLiteral("PPE-3323"); }
    double Value(QStringView name) const override {
        if (name == u"volt1") return ch_[0].volt;
        if (name == u"curr1") return ch_[0].curr;
        if (name == u"volt2") return ch_[1].volt;
        if (name == u"curr2") return ch_[1].curr;
        if (name == u"ovp1") return ovp_[0];
        if (name == u"ovp2") return ovp_[1];
        if (name == u"vdd") return vdd_;
        return on_ ? 1 : 0;
    }

private:
    // For 5 V at three decimals the PPE sends "5.000" and CR, while the LPS sends "5.000" and
    // "OK", each closed by CR LF.
    QByteArray Reply(double value, int decimals) const {
        return lps_ ? Fixed(value, decimals) + "\r\nOK\r\n" : Fixed(value, decimals) + "\r";
    }
    QByteArray Command(QByteArrayView c) override {
        QByteArrayView rest;
        const QByteArrayView q = lps_ ? QByteArrayView("") : QByteArrayView("?");
        // Commands count channels from 1 and the arrays from 0. In "VSET212.5" the first 2 is the
        // channel, so rest is "12.5" and ch_[1] is set.
        for (int n = 0; n < 2; ++n) {
            const QByteArray digit = QByteArray::number(n + 1);
            // Queries are compared whole and return at once; measured values drop to 0 with the
            // output off, though the settings stay.
            if (c == "VOUT" + digit + q.toByteArray()) return Reply(on_ ? ch_[n].volt : 0, 3);
            if (c == "IOUT" + digit + q.toByteArray()) return Reply(on_ ? ch_[n].curr : 0, 4);
            if (Starts(c, "VSET" + digit, &rest)) ch_[n].volt = Number(rest);
            if (Starts(c, "ISET" + digit, &rest)) ch_[n].curr = Number(rest);
            if (Starts(c, "OVPSET" + digit, &rest)) ovp_[n] = Number(rest);
        }
        if (c == "STATUS" + q.toByteArray()) return Reply(on_ ? 1 : 0, 0);
        // Starts looks at the beginning only, so "VOUT1" and "IOUT1" are not taken for this
        // switch, which serves both channels.
        if (Starts(c, "OUT", &rest)) on_ = Number(rest) != 0;
        if (Starts(c, "OCP", &rest)) ocp_ = Number(rest) != 0;
        if (Starts(c, "VDD", &rest)) vdd_ = Number(rest);
        return {};
    }
    bool lps_;
    Channel ch_[2];
    double ovp_[2] = {34, 34};
    double vdd_ = 0;
    bool on_ = false, ocp_ = false;
};

// CA150 calibrator: source and measure functions, ranges, outputs; "SD" sets the source value, "OD" reads the
// measured one (the source looped back while both outputs are on).
class Ca150 final : public InstrumentModel {
public:
    Ca150() : InstrumentModel("\r\n", LineSpec{.stopBits = 2}) {}
    QString Name() const override { return QStringLiteral("CA150"); }
    double Value(QStringView name) const override {
        // The numbers are positions in codes_, and the names table in Command must keep the same
        // order. An unknown name falls back to position 0.
        static const QHash<QString, int> index = {{"sf", 0}, {"sr", 1}, {"mf", 2}, {"mr", 3}, {"so", 4}, {"mo", 5}};
        if (name == u"sd") return setpoint_;
        return codes_[index.value(name.toString(), 0)];
    }

private:
    QByteArray Command(QByteArrayView c) override {
        static const char* names[] = {"SF", "SR", "MF", "MR", "SO", "MO"};
        QByteArrayView rest;
        if (Starts(c, "SD", &rest)) setpoint_ = Number(rest);
        // Positions 4 and 5 are the SO and MO switches. After "SD1.5", "SO1" and "MO1" this
        // answers 1.50000; with either switch at 0 it answers 0.00000.
        if (c == "OD") return Fixed(codes_[4] && codes_[5] ? setpoint_ : 0, 5) + "\r\n";
        // The length check skips a bare two-letter name, so a command without an argument leaves
        // its code unchanged.
        for (int i = 0; i < 6; ++i)
            if (c.size() > 2 && Starts(c, names[i], &rest)) codes_[i] = static_cast<int>(Number(rest));
        return {};
    }
    int codes_[6] = {};
    double setpoint_ = 0;
};

// 2182A nanovoltmeter: front-panel keys choose channel and rate, a range command the range; "READ?" reads a
// voltage of a tenth of the range, signed by the channel.
class K2182a final : public InstrumentModel {
public:
    K2182a() : InstrumentModel("\n", LineSpec{.baud = 0}) {}
    QString Name() const override { return QStringLiteral("2182A"); }
    double Value(QStringView name) const override {
        if (name == u"range") return range_;
        if (name == u"channel") return channel_;
        return rateKeys_;
    }

private:
    QByteArray Command(QByteArrayView c) override {
        QByteArrayView rest;
        if (c == "*RST" || c == "SYST:PRES") rateKeys_ = 0;
        if (Starts(c, "SYST:KEY", &rest)) {
            const int key = static_cast<int>(Number(rest));
            // Presses are counted rather than turned into a rate, so Value can tell how often the
            // key was sent.
            if (key == 31) ++rateKeys_;
            // Keys 2, 3 and 4 select channels 0, 1 and 2; other keys leave the channel alone.
            if (key >= 2 && key <= 4) channel_ = key - 2;
        }
        if (Starts(c, "SENS:VOLT:RANG", &rest)) range_ = Number(rest);
        // At the starting range of 100 channel 0 reads 1.000000E+01 and channel 1 the same with a
        // minus sign, so a reader can tell both range and channel from the value.
        if (c == "READ?") return QByteArray::number(range_ / 10 * (channel_ == 1 ? -1 : 1), 'E', 6) + "\n";
        return {};
    }
    double range_ = 100;
    int channel_ = 0, rateKeys_ = 0;
};

// B5-85/1: framed commands ending in '*' and a checksummed set frame; "M*" answers the 23-character frame.
class B585 final : public InstrumentModel {
public:
    // The terminator stays empty because this protocol has no line ends; Take below finds the
    // commands itself and the common version is not used.
    B585() : InstrumentModel({}) {}
    QString Name() const override { return QStringLiteral("Б5-85/1"); }
    double Value(QStringView name) const override {
        if (name == u"volt") return millivolts_ / 1000.0;
        if (name == u"curr") return milliamperes_ / 1000.0;
        return remote_ ? 1 : 0;
    }

protected:
    QByteArray Take(QByteArray& pending) override {
        QByteArray answer;
        for (;;) {
            const qsizetype s = pending.indexOf('s');
            const qsizetype m = pending.indexOf("M*"), y = pending.indexOf("Y*"), n = pending.indexOf("N*");
            qsizetype first = pending.size();
            // The earliest beginning wins, so letters inside a set frame are not mistaken for
            // commands that follow it.
            for (const qsizetype at : {s, m, y, n})
                if (at >= 0) first = std::min(first, at);
            if (first == pending.size()) {
                pending.clear();
                return answer;
            }
            // Whatever stands before the first recognised beginning is dropped, which puts the
            // reader back in step after stray bytes.
            pending.remove(0, first);
            if (pending.startsWith('s')) {
                // A set frame is 16 characters long. An incomplete one stays in pending, with its
                // 's' in front, until a later call brings the rest.
                if (pending.size() < 16) return answer;
                const QByteArray frame = pending.left(16);
                pending.remove(0, 16);
                // The last two characters must be the checksum of the first 14. A frame that fails
                // is consumed without an answer and the settings stay as they were.
                if (FrameChecksum(frame.left(14)) == frame.mid(14)) {
                    // Five digits from the given position; text that is not a number counts as 0.
                    // Positions 2 to 6 hold millivolts and 8 to 12 milliamperes, so 05000 and
                    // 01000 mean 5 V and 1 A.
                    const auto field = [&](qsizetype at) {
                        return tv::ParseIntegerAs<int>(QString::fromLatin1(frame.mid(at, 5))).value_or(0);
                    };
                    millivolts_ = field(2);
                    milliamperes_ = field(8);
                }
                continue;
            }
            answer += Command(pending.left(2));
            pending.remove(0, 2);
        }
    }
    // As long as a genuine answer, so a reader that waits for 23 characters gets them all and has
    // to reject them by content.
    QByteArray Garbage() const override { return QByteArray(23, 'x'); }

private:
    QByteArray Command(QByteArrayView c) override {
        if (c == "Y*") remote_ = true;
        if (c == "N*") remote_ = false;
        if (c != "M*") return {};
        // Fixed widths make 21 characters, and the checksum brings them to 23. A fresh model
        // answers m*00000*00000*31*000019: the character codes add up to 1049, which leaves 25, or
        // 19 in hexadecimal.
        const QByteArray body = QStringLiteral("m*%1*%2*%3*0000")
                                    .arg(millivolts_, 5, 10, QLatin1Char('0'))
                                    .arg(milliamperes_, 5, 10, QLatin1Char('0'))
                                    .arg(temperature_, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        return body + FrameChecksum(body);
    }
    int millivolts_ = 0, milliamperes_ = 0, temperature_ = 31;
    bool remote_ = false;
};

// DS360 generator: waveform, frequency, amplitude, offset, output; "STAT?" answers a status byte.
class Ds360 final : public InstrumentModel {
public:
    Ds360() : InstrumentModel("\n", LineSpec{.baud = 0}) {}
    QString Name() const override { return QStringLiteral("DS360"); }
    // A name not listed gives the output switch oute_.
    double Value(QStringView name) const override {
        if (name == u"func") return func_;
        if (name == u"freq") return freq_;
        if (name == u"ampl") return ampl_;
        if (name == u"offs") return offs_;
        if (name == u"outm") return outm_;
        return oute_;
    }

private:
    QByteArray Command(QByteArrayView c) override {
        QByteArrayView rest;
        // The same values as the member initialisers, so a reset generator equals a new one.
        if (c == "*RST") {
            func_ = oute_ = outm_ = 0;
            freq_ = 1000, ampl_ = 1, offs_ = 0;
        }
        if (Starts(c, "FUNC", &rest)) func_ = static_cast<int>(Number(rest));
        if (Starts(c, "FREQ", &rest)) freq_ = Number(rest);
        if (Starts(c, "AMPL", &rest)) ampl_ = Number(rest);
        if (Starts(c, "OFFS", &rest)) offs_ = Number(rest);
        if (Starts(c, "OUTE", &rest)) oute_ = static_cast<int>(Number(rest));
        if (Starts(c, "OUTM", &rest)) outm_ = static_cast<int>(Number(rest));
        // A constant status: no command here ever makes the generator report a condition.
        if (c == "STAT?") return "0\n";
        return {};
    }
    int func_ = 0, oute_ = 0, outm_ = 0;
    double freq_ = 1000, ampl_ = 1, offs_ = 0;
};

// 34401A multimeter: remote and local, a configured function; "READ?" reads a value typical of the function.
class A34401a final : public InstrumentModel {
public:
    A34401a() : InstrumentModel("\n", LineSpec{.baud = 0}) {}
    QString Name() const override { return QStringLiteral("34401A"); }
    double Value(QStringView name) const override {
        if (name == u"remote") return remote_ ? 1 : 0;
        if (name == u"extras") return extras_;
        return function_;
    }

private:
    QByteArray Command(QByteArrayView c) override {
        // A function's position here is also its position in readings, and the loop below runs
        // over exactly these 11 entries; a new function needs a change in all three places.
        static const char* functions[] = {"CONF:VOLT:DC", "CONF:VOLT:DC:RAT", "CONF:VOLT:AC", "CONF:CURR:DC",
                                          "CONF:CURR:AC", "CONF:RES",         "CONF:FRES",    "CONF:FREQ",
                                          "CONF:PER",     "CONF:CONT",        "CONF:DIOD"};
        static const double readings[] = {1.2345, 0.5, 0.7071, 0.001, 0.0007, 1000, 999.9, 50, 0.02, 0.3, 0.6};
        if (c == "SYST:REM") remote_ = true;
        if (c == "SYST:LOC") remote_ = false;
        // Counts these two settings without storing them, so Value("extras") shows whether they
        // were sent.
        if (c == "TRIG:DEL 1" || c == "DET:BAND MIN") ++extras_;
        // Whole-text comparison, because "CONF:VOLT:DC" is also the beginning of
        // "CONF:VOLT:DC:RAT".
        for (int i = 0; i < 11; ++i)
            if (c == functions[i]) function_ = i;
        // After "CONF:RES" the position is 5 and the reply 1.00000000E+03; before any CONF command
        // it is the DC voltage, 1.23450000E+00.
        if (c == "READ?") return QByteArray::number(readings[function_], 'E', 8) + "\n";
        return {};
    }
    int function_ = 0, extras_ = 0;
    bool remote_ = false;
};

// A loopback peer for the RS-232 interface: sends back what it receives.
class Loopback final : public InstrumentModel {
public:
    // Has no line settings of its own, so the program lists it with "any line".
    Loopback() : InstrumentModel({}, std::nullopt) {}
    QString Name() const override { return QStringLiteral("loopback"); }
    double Value(QStringView) const override { return static_cast<double>(echoed_); }

protected:
    QByteArray Take(QByteArray& pending) override {
        // Counted before the exchange, which empties pending. Nothing waits for a terminator, so
        // every byte goes back in the call that brought it.
        echoed_ += pending.size();
        return std::exchange(pending, {});
    }

private:
    // Required by the base class; Take above never calls it.
    QByteArray Command(QByteArrayView) override { return {}; }
    qint64 echoed_ = 0;
};

using Maker = std::function<std::unique_ptr<InstrumentModel>()>;

// The one list of known kinds, built on first use. Its order is also that of ModelKinds, and so of
// the COM numbers when the program is started without names: mca750 gets COM1 and loopback, the
// tenth, COM10.
const std::vector<std::pair<QString, Maker>>& Makers() {
    static const std::vector<std::pair<QString, Maker>> makers = {
        {"mca750", [] { return std::make_unique<Mca750>(); }},
        {"psh3610", [] { return std::make_unique<Psh3610>(); }},
        {"ppe3323", [] { return std::make_unique<TwoChannelSupply>(false); }},
        {"lps305", [] { return std::make_unique<TwoChannelSupply>(true); }},
        {"ca150", [] { return std::make_unique<Ca150>(); }},
        {"k2182a", [] { return std::make_unique<K2182a>(); }},
        {"b5-85", [] { return std::make_unique<B585>(); }},
        {"ds360", [] { return std::make_unique<Ds360>(); }},
        {"a34401a", [] { return std::make_unique<A34401a>(); }},
        {"loopback", [] { return std::make_unique<Loopback>(); }},
    };
    return makers;
}

}  // namespace

// A speed of 0 on this side accepts any speed, but a 0 in the argument is not a wildcard. Data
// bits, parity and stop bits must be equal.
bool LineSpec::Accepts(const LineSpec& line) const {
    return (baud == 0 || baud == line.baud) && dataBits == line.dataBits && parity == line.parity &&
           stopBits == line.stopBits;
}

// Speed 0 with 8 data bits, parity 'N' and 2 stop bits gives "any 8N2".
QString LineText(const LineSpec& line) {
    return (line.baud == 0 ? QStringLiteral("any") : QString::number(line.baud)) + u' ' +
           QString::number(line.dataBits) + QChar::fromLatin1(line.parity) + QString::number(line.stopBits);
}

// Bytes may come in pieces of any size: pending_ carries an unfinished command over to the next
// call. A fault spoils only the answer, after the commands have taken effect, so a silent
// instrument still changes its settings.
QByteArray InstrumentModel::Feed(QByteArrayView bytes) {
    pending_.append(bytes);
    QByteArray answer = Take(pending_);
    // Commands that have no answer stay unanswered under a fault too; garbage replaces a reply but
    // never invents one.
    if (answer.isEmpty()) return answer;
    switch (fault_) {
        case Fault::Silent:
            return {};
        case Fault::Garbage:
            return Garbage();
        case Fault::CutHalf:
            // Rounds down: of the seven characters in "12.50VN" three are sent, "12.".
            return answer.left(answer.size() / 2);
        // Late ends here as well, with the answer unchanged; no waiting is done in this class.
        default:
            return answer;
    }
}

// The common splitting into lines and then commands. It needs a terminator that is not empty: an
// empty one would be found at 0 each time and remove nothing, so the loop would not end. Models
// built without one override this method.
QByteArray InstrumentModel::Take(QByteArray& pending) {
    QByteArray answer;
    for (qsizetype end; (end = pending.indexOf(terminator_)) >= 0;) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + terminator_.size());
        // One line may carry several commands: "u5;i1" sets both values in turn. Trimming also
        // removes the CR when a line ends in CR LF but the terminator is LF alone.
        for (const QByteArray& command : line.split(';'))
            if (!command.trimmed().isEmpty()) answer += Command(command.trimmed());
    }
    return answer;
}

QStringList ModelKinds() {
    QStringList kinds;
    for (const auto& [kind, make] : Makers())
        kinds << kind;
    return kinds;
}

// The kind must match exactly, letter case included. An unknown one gives null, which the caller
// has to check; each match makes a new instrument with its own state.
std::unique_ptr<InstrumentModel> MakeModel(QStringView kind) {
    for (const auto& [name, make] : Makers())
        if (name == kind) return make();
    return nullptr;
}

// The sum of the character codes modulo 256, as two capital hexadecimal digits: "M*" is 77 + 42 =
// 119 and gives "77", while a remainder of 5 is padded to "05". The cast to unsigned char keeps
// codes above 127 from being added as negative numbers.
QByteArray FrameChecksum(QByteArrayView text) {
    unsigned sum = 0;
    for (const char c : text)
        sum += static_cast<unsigned char>(c);
    return QByteArray::number(sum % 256, 16).rightJustified(2, '0').toUpper();
}

}  // namespace jov::simulated
