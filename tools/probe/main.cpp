// talvane-probe PROGID [--operator]: hosts one component on the rig and answers one JSON line for each JSON line of
// requests on standard input, for looking at a component without the editor. The standard output carries the answers
// alone; anything else that is printed goes to standard error.
#include "tests/support/rig.h"

#include "platform/automation/dispatch.h"
#include "suite/server/server.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Nobody can answer a modal window that a component opens under the probe, and its event loop would hold the probe
// for ever: each one is closed as soon as it shows, and its name kept for the answer to the request that opened it.
class ModalCloser final : public QObject {
public:
    // The filter sits on the application object, so it sees the events of every QObject in the GUI
    // thread. The application must therefore exist before a closer is made and outlive it: main
    // declares the QApplication first, and locals are destroyed in reverse order.
    ModalCloser() { QApplication::instance()->installEventFilter(this); }
    ~ModalCloser() override { QApplication::instance()->removeEventFilter(this); }
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;

    // The names of the windows closed since the last call.
    QStringList Take() { return std::exchange(closed_, {}); }

protected:
    // Watches only: it returns false on every path, so the window still receives its Show event
    // and appears before it is closed. Child widgets, non-modal windows and objects that are no
    // widgets pass unrecorded.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isWindow() || !widget->isModal()) return false;
        const QString title = widget->windowTitle();
        // An untitled window is recorded by its class, for example "QMessageBox", so that the
        // answer still tells which window it was.
        closed_.append(title.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : title);
        // Closed from the window's own event loop, once it runs.
        QTimer::singleShot(0, widget, [widget] {
            // A dialog ends through done(), so that an exec() waiting on it returns Rejected, as
            // if the user had cancelled. The widget is the timer's context object: if it is
            // destroyed before the timer fires, this code does not run and the captured pointer is
            // not touched.
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->done(QDialog::Rejected);
            else
                widget->close();
        });
        return false;
    }

private:
    // Names gather here until Take() empties the list. main takes them once after creating the
    // component and once after each request, which is what ties a name to the request that opened
    // the window.
    QStringList closed_;
};

// JSON has no notation for non-finite numbers, so they leave as the texts that NumberOf() reads
// back; a measured NaN thus stays distinct from a missing value.
QJsonValue Number(double v) {
    if (std::isnan(v)) return QStringLiteral("nan");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return v;
}

// A number from JSON, where the non-finite ones travel as texts.
std::optional<double> NumberOf(const QJsonValue& v) {
    // Only the three exact texts count as numbers. For a value that is not a string toString()
    // gives an empty text, which matches none of them, so null, true or "1.5" all end in nullopt.
    if (v.isDouble()) return v.toDouble();
    const QString t = v.toString();
    if (t == u"nan") return std::nan("");
    if (t == u"inf") return INFINITY;
    if (t == u"-inf") return -INFINITY;
    return std::nullopt;
}

// Chooses the variant's type from the JSON value alone, without asking what the property or
// argument expects: 5 becomes an Int32, 2.5 a double, 3000000000 a double because it exceeds the
// 32-bit range.
tv::Variant ToVariant(const QJsonValue& v) {
    if (v.isBool()) return tv::Variant(v.toBool());
    if (v.isString()) {
        // Tested before plain text, so "nan", "inf" and "-inf" always become doubles and cannot be
        // passed as strings.
        if (auto n = NumberOf(v)) return tv::Variant(*n);
        return tv::Variant(v.toString());
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == std::trunc(d) && std::fabs(d) <= 2147483647.0) return tv::Variant(static_cast<std::int32_t>(d));
        return tv::Variant(d);
    }
    // Null, arrays, objects and an absent "value" key all arrive here and give an empty variant.
    return {};
}

// The counterpart of ToVariant() for answers, though not its exact inverse: an object reference,
// an empty value and a null all answer null, and the various number types all become JSON numbers.
QJsonValue ToJson(const tv::Variant& variant) {
    const tv::Variant& v = variant.Deref();
    switch (v.Type()) {
        case tv::VarType::Empty:
        case tv::VarType::Null:
        case tv::VarType::Dispatch:
            return QJsonValue::Null;
        case tv::VarType::Bool:
            return v.ToBool().value_or(false);
        case tv::VarType::R4:
        case tv::VarType::R8:
            return Number(v.ToDouble().value_or(0));
        case tv::VarType::BStr:
            return *v.Get<QString>();
        case tv::VarType::Array: {
            QJsonArray list;
            const tv::ArrayView& a = *v.Get<tv::ArrayView>();
            for (std::size_t i = 0; i < a.Count(); ++i) {
                // Doubles are read at full precision; elements of any kind other than string and
                // double are read through FloatAt().
                if (a.Kind() == tv::ElementKind::String)
                    list.append(a.StringAt(i));
                else
                    list.append(Number(a.Kind() == tv::ElementKind::Double ? a.DoubleAt(i) : a.FloatAt(i)));
            }
            return list;
        }
        case tv::VarType::Typed: {
            const tv::TypedValue& t = *v.Get<tv::TypedValue>();
            if (const QString* text = t.Text()) return *text;
            return Number(t.Double());
        }
        default:
            // The number is tried before the text, so a type not listed above, such as an integer,
            // is answered as a number whenever it converts to one.
            if (auto d = v.ToDouble()) return Number(*d);
            if (auto t = v.ToText()) return *t;
            return QJsonValue::Null;
    }
}

QJsonObject Error(const QString& text) {
    return {{QStringLiteral("error"), text}};
}
QJsonObject Ok() {
    return {{QStringLiteral("ok"), true}};
}
// The unsigned cast keeps the 32-bit pattern of a negative code, and the padding keeps eight
// digits: -2147467259 reads 0x80004005.
QString HResultText(tv::HResult hr) {
    return QStringLiteral("failed with 0x%1").arg(static_cast<std::uint32_t>(hr), 8, 16, QChar(u'0'));
}

// Side, type and kind of a pin are given as plain numbers; the properties come from the type
// information of the target instance.
QJsonObject Describe(rig::Instance& instance) {
    QJsonArray pins;
    for (const rig::PublishedPin& p : instance.Pins())
        pins.append(QJsonObject{{QStringLiteral("number"), p.number},
                                {QStringLiteral("side"), static_cast<std::int32_t>(p.side)},
                                {QStringLiteral("type"), static_cast<std::int32_t>(p.type)},
                                {QStringLiteral("kind"), p.kind},
                                {QStringLiteral("name"), p.shortName}});
    QJsonArray properties;
    for (const tv::VarInfo& v : instance.Target().GetTypeInfo().Variables()) {
        QString type = tv::TypeNameOfVarType(v.type);
        // A type without a name is still reported, by its number, so the "type" field is a text in
        // both cases.
        if (type.isEmpty()) type = QString::number(static_cast<int>(v.type));
        properties.append(QJsonObject{
            {QStringLiteral("id"), v.id}, {QStringLiteral("name"), v.name}, {QStringLiteral("type"), type}});
    }
    return {{QStringLiteral("pins"), pins}, {QStringLiteral("properties"), properties}};
}

// The measurement server's channels as the program pushes them to a component before a run.
QJsonObject PushServerChannels(rig::Instance& instance) {
    tv::server::Server& server = tv::server::Server::Instance();
    // The order matters: the old list is cleared, each channel is filled in, and applyChannels
    // comes last, when the list is complete.
    instance.Call(QStringLiteral("removeAllChannels"));
    const std::int32_t count = server.ChannelCount();
    for (std::int32_t i = 0; i < count; ++i) {
        // The shared pointer is held for the whole pass, so the channel stays alive while its spec
        // is read by reference.
        const std::shared_ptr<tv::server::Channel> channel = server.ChannelAt(i);
        if (!channel) continue;
        const tv::server::ChannelSpec& spec = channel->Spec();
        instance.Call(QStringLiteral("fillChannels"),
                      {tv::Variant(channel->Id()), tv::Variant(spec.name), tv::Variant(spec.unit),
                       tv::Variant(static_cast<float>(spec.rate)), tv::Variant(0.1f),
                       tv::Variant(static_cast<std::int32_t>(spec.type))});
    }
    instance.Call(QStringLiteral("applyChannels"));
    return {{QStringLiteral("channels"), count}};
}

// The first key found in the order float, int, double, text, floats, texts decides the route and
// the others are ignored: {"send":1,"float":2.5,"int":3} sends only 2.5. An absent label is sent
// as an empty text.
QJsonObject Send(rig::Instance& instance, const QJsonObject& r) {
    const auto pin = static_cast<std::int32_t>(r.value(u"send").toInt());
    const QString label = r.value(u"label").toString();
    if (r.contains(u"float")) {
        const auto v = NumberOf(r.value(u"float"));
        if (!v) return Error(QStringLiteral("\"float\" is not a number"));
        instance.Send(pin, static_cast<float>(*v), label);
    } else if (r.contains(u"int")) {
        instance.SendInt(pin, static_cast<std::int32_t>(r.value(u"int").toDouble()), r.value(u"kind").toInt(0), label);
    } else if (r.contains(u"double")) {
        const auto v = NumberOf(r.value(u"double"));
        if (!v) return Error(QStringLiteral("\"double\" is not a number"));
        instance.SendDouble(pin, *v, r.value(u"kind").toInt(14), label);
    } else if (r.contains(u"text")) {
        instance.SendText(pin, r.value(u"text").toString(), label);
    } else if (r.contains(u"floats")) {
        std::vector<float> values;
        // An element that is no number becomes 0 instead of failing the request, so positions and
        // length are kept: [1,"x",3] sends 1, 0, 3. A single "float" or "double" is refused in
        // that case.
        for (const auto& v : r.value(u"floats").toArray())
            values.push_back(static_cast<float>(NumberOf(v).value_or(0)));
        instance.SendFloats(pin, values, label);
    } else if (r.contains(u"texts")) {
        std::vector<QString> values;
        for (const auto& v : r.value(u"texts").toArray())
            values.push_back(v.toString());
        instance.SendTexts(pin, values, label);
    } else {
        return Error(QStringLiteral("send needs float, int, double, text, floats or texts"));
    }
    // Says that the request was well formed and the value passed on; what the component made of it
    // is seen with "get" or "last".
    return Ok();
}

// What the target instance sent; a twin's sends on the same pin are its own.
QJsonObject Last(const rig::Instance& instance, std::int32_t pin) {
    // True when the probe's target is itself the operator twin, and then the twin's sends are the
    // ones counted. If the pin saw three sends and one came from the other instance, the count is
    // 2.
    const bool fromOperator = &instance.Target() == instance.Operator();
    const rig::Sent* last = nullptr;
    qint64 count = 0;
    for (const rig::Sent& s : instance.SentOn(pin)) {
        if (s.fromOperator != fromOperator) continue;
        ++count;
        last = &s;
    }
    QJsonObject o{{QStringLiteral("count"), count}};
    // A pin that has sent nothing answers {"count":0} alone, without kind, label or value; a
    // caller should look at the count first.
    if (last == nullptr) return o;
    const rig::Sent& s = *last;
    o.insert(u"kind", s.kind);
    o.insert(u"label", s.label);
    switch (s.route) {
        case rig::Sent::Route::Value:
            // Both readings of the same value are given, and the caller picks the one that fits
            // the pin.
            o.insert(u"int", s.AsInt());
            o.insert(u"float", Number(s.AsFloat()));
            break;
        case rig::Sent::Route::Double:
            o.insert(u"double", Number(s.value));
            break;
        case rig::Sent::Route::Typed:
            if (s.typed && s.typed->Text() != nullptr)
                o.insert(u"text", *s.typed->Text());
            else if (s.typed)
                o.insert(u"double", Number(s.typed->Double()));
            break;
        case rig::Sent::Route::Array: {
            QJsonArray list;
            // Strings and numbers answer under different keys, "texts" and "floats", so an empty
            // list still shows which kind was sent.
            if (s.array.Kind() == tv::ElementKind::String) {
                for (std::int32_t i = 0; i < s.count; ++i)
                    list.append(s.array.StringAt(static_cast<std::size_t>(i)));
                o.insert(u"texts", list);
            } else {
                for (float f : s.Floats())
                    list.append(Number(f));
                o.insert(u"floats", list);
            }
            break;
        }
    }
    return o;
}

// Saves the operator twin's appearance; "ratio" gives the device pixel ratio (1 by default).
QJsonObject Shot(rig::Instance& instance, const QJsonObject& r) {
    if (&instance.Target() != instance.Operator()) return Error(QStringLiteral("shot needs --operator"));
    const double ratio = r.value(u"ratio").toDouble(1.0);
    // An absent or non-numeric ratio has already become 1. Zero is refused and 8 itself is
    // accepted.
    if (!(ratio > 0 && ratio <= 8)) return Error(QStringLiteral("\"ratio\" must lie in (0, 8]"));
    const QImage image = instance.Shot(ratio);
    if (image.isNull()) return Error(QStringLiteral("no appearance"));
    const QString file = r.value(u"shot").toString();
    // The format is PNG whatever the file's extension, and a relative name is resolved against the
    // probe's working directory.
    if (!image.save(file, "PNG")) return Error(QStringLiteral("cannot write %1").arg(file));
    return {{QStringLiteral("ok"), true},
            {QStringLiteral("width"), image.width()},
            {QStringLiteral("height"), image.height()}};
}

// The first key found in this order decides, and a request does one thing: with both "set" and
// "get" only the set is done. "describe" and "channels" count by their presence alone, whatever
// their value.
QJsonObject Handle(rig::Rig& rig, rig::Instance& instance, const QJsonObject& r) {
    if (r.contains(u"describe")) return Describe(instance);
    if (r.contains(u"set")) {
        const tv::HResult hr = instance.Set(r.value(u"set").toString(), ToVariant(r.value(u"value")));
        return Succeeded(hr) ? Ok()
                             : Error(QStringLiteral("set %1 %2").arg(r.value(u"set").toString(), HResultText(hr)));
    }
    if (r.contains(u"get")) {
        const auto v = instance.Get(r.value(u"get").toString());
        if (!v) return Error(QStringLiteral("no property %1").arg(r.value(u"get").toString()));
        return {{QStringLiteral("value"), ToJson(*v)}};
    }
    if (r.contains(u"call")) {
        std::vector<tv::Variant> args;
        // Without "args" the array is empty and the method is called with no arguments.
        for (const auto& a : r.value(u"args").toArray())
            args.push_back(ToVariant(a));
        const auto v = instance.Call(r.value(u"call").toString(), std::move(args));
        if (!v) return Error(QStringLiteral("call %1 failed").arg(r.value(u"call").toString()));
        return {{QStringLiteral("value"), ToJson(*v)}};
    }
    if (r.contains(u"run")) {
        // As the host starts a project: the neighbour lists first, so that a program has its "This" and a scenario
        // its steps bound.
        const bool run = r.value(u"run").toBool();
        if (run) rig.HandNeighbourLists();
        rig.Run(run);
        return Ok();
    }
    if (r.contains(u"wait")) {
        // Taken through double, since toInt() would turn a wait beyond the 32-bit range into 0.
        rig.Wait(static_cast<std::int64_t>(r.value(u"wait").toDouble()));
        return Ok();
    }
    if (r.contains(u"send")) return Send(instance, r);
    if (r.contains(u"channels")) return PushServerChannels(instance);
    if (r.contains(u"last")) return Last(instance, r.value(u"last").toInt());
    if (r.contains(u"shot")) return Shot(instance, r);
    return Error(QStringLiteral("unknown request"));
}

// The answers keep the standard output to themselves: what the component prints, and what the programs it starts
// print, goes to standard error, so that every line of the standard output is one answer. The answers' own
// descriptor is not passed on to the programs a component starts.
FILE* TakeStandardOutput() {
    // Text still buffered belongs to the old output; flushed after the switch, it would come out
    // on standard error.
    std::fflush(stdout);
    // The lower bound keeps the copy above the three standard descriptors, even if one of them was
    // closed when the probe started.
    const int answers = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (answers < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return stdout;
    FILE* out = ::fdopen(answers, "w");
    return out != nullptr ? out : stdout;
}

}  // namespace

int main(int argc, char** argv) {
    // Done before Qt starts, so that what the platform plugin or the component's libraries print
    // is already diverted.
    FILE* const answers = TakeStandardOutput();
    // Shots need no screen: without a display the offscreen platform draws the same pixels.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Taken from the application, which has removed Qt's own options such as -platform; those do
    // not count against the two or three arguments expected here.
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != u"--operator")) {
        std::fprintf(stderr, "usage: talvane-probe PROGID [--operator]\n");
        return 2;
    }
    rig::Rig rig;
    // In place before Create(), because a component may open a window while it is being made, when
    // no request could yet be answered.
    ModalCloser modals;
    QString error;
    rig::Instance* instance = rig.Create(args[1], args.size() == 3, &error);
    if (instance == nullptr) {
        std::fprintf(stderr, "talvane-probe: %s\n", qUtf8Printable(error));
        return 1;
    }
    // These names go to standard error, as no request is waiting for an answer. Taking them also
    // empties the list, so the first request is not blamed for them.
    for (const QString& name : modals.Take())
        std::fprintf(stderr, "talvane-probe: closed the modal window \"%s\" that the component opened\n",
                     qUtf8Printable(name));
    std::string line;
    while (std::getline(std::cin, line)) {
        // A blank line gets no answer, so a caller that pairs answers with requests must count
        // only the lines with content.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        QJsonParseError parse{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &parse);
        QJsonObject answer = doc.isObject() ? Handle(rig, *instance, doc.object())
                                            : Error(QStringLiteral("not a JSON object: ") + parse.errorString());
        // Taken after the request has been handled, and it replaces even a successful answer. The
        // request may still have had its effect: a "set" that opened a window can have changed the
        // property.
        if (const QStringList closed = modals.Take(); !closed.isEmpty())
            answer = Error(QStringLiteral("the component opened the modal window \"%1\", closed unanswered")
                               .arg(closed.join(QStringLiteral("\", \""))));
        // The compact form holds no line breaks, and those inside texts are escaped, so one answer
        // stays one line.
        std::fputs(QJsonDocument(answer).toJson(QJsonDocument::Compact).constData(), answers);
        std::fputc('\n', answers);
        // Into a pipe the stream would be fully buffered; without the flush a caller waiting for
        // this answer before its next request would wait for ever.
        std::fflush(answers);
    }
    // End of input is the normal way to stop and gives 0; a component that could not be created
    // gives 1, wrong arguments 2. A failed request does not change the exit code.
    return 0;
}
