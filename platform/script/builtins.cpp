// The language's table of built-in functions, with those that reach beyond it (the user's questions and CreateObject),
// and its named constants. Each group of functions lives in a file of its own; each behaves as the language documents
// it, Null and its errors included.
#include "platform/script/builtins.h"

#include "platform/script/builtins_support.h"
#include "platform/window/questions.h"

#include <QHash>

namespace tv::script {

namespace {

// --- the user and the system
// ---------------------------------------------------------------------------------------------

Value MsgBox(BuiltinContext& c, Args a) {
    const QString prompt = a[0].IsNull() ? QString() : a[0].ToString();
    const std::int32_t style = Given(a, 1) ? a[1].ToLong() : 0;
    const QString title = Given(a, 2) && !a[2].IsEmpty() ? a[2].ToString() : QStringLiteral("VBScript");
    static constexpr Buttons kButtons[] = {Buttons::Ok,          Buttons::OkCancel, Buttons::AbortRetryIgnore,
                                           Buttons::YesNoCancel, Buttons::YesNo,    Buttons::RetryCancel};
    const int buttons = style & 0x7;
    if (buttons > 5) Throw(5);
    Icon icon = Icon::None;
    switch (style & 0x70) {
        case 16:
            icon = Icon::Error;
            break;
        case 32:
            icon = Icon::Question;
            break;
        case 48:
            icon = Icon::Warning;
            break;
        case 64:
            icon = Icon::Information;
            break;
        default:
            break;
    }
    const Answer answer = Questions::Current().Message(c.owner, prompt, title, kButtons[buttons], icon);
    return Value::Integer(static_cast<std::int16_t>(answer));
}

Value InputBox(BuiltinContext& c, Args a) {
    const QString prompt = a[0].ToString();
    const QString title = Given(a, 1) && !a[1].IsEmpty() ? a[1].ToString() : QStringLiteral("VBScript");
    const QString initial = Given(a, 2) ? a[2].ToString() : QString();
    const std::optional<QString> typed = Questions::Current().InputText(c.owner, prompt, title, initial);
    return Value::String(typed.value_or(QString()));
}

Value CreateObject(BuiltinContext& c, Args a) {
    const QString progId = a[0].ToString();
    std::shared_ptr<Object> object = c.createObject ? c.createObject(progId) : nullptr;
    if (object == nullptr)
        throw ScriptError::Language(429, ErrorDescription(429) + QStringLiteral(": '%1'").arg(progId));
    return Value::ObjectOf(std::move(object));
}

constexpr Builtin kSystemBuiltins[] = {
    {"msgbox", 1, 5, MsgBox},
    {"inputbox", 1, 5, InputBox},
    {"createobject", 1, 2, CreateObject},
};

}  // namespace

const Builtin* FindBuiltin(const QString& lowered) {
    static const QHash<QString, const Builtin*> table = [] {
        QHash<QString, const Builtin*> t;
        for (std::span<const Builtin> group : {StringBuiltins(), NumberBuiltins(), DateBuiltins(), ArrayBuiltins(),
                                               std::span<const Builtin>(kSystemBuiltins)})
            for (const Builtin& b : group)
                t.insert(QString::fromLatin1(b.name), &b);
        return t;
    }();
    return table.value(lowered, nullptr);
}

const Value* FindConstant(const QString& lowered) {
    static const QHash<QString, Value> table = [] {
        QHash<QString, Value> t;
        const auto number = [&](const char* name, std::int32_t v) {
            t.insert(QString::fromLatin1(name),
                     v >= -32768 && v <= 32767 ? Value::Integer(static_cast<std::int16_t>(v)) : Value::Long(v));
        };
        const auto text = [&](const char* name, QString v) { t.insert(QString::fromLatin1(name), Value::String(v)); };
        text("vbcr", QStringLiteral("\r"));
        text("vblf", QStringLiteral("\n"));
        text("vbcrlf", QStringLiteral("\r\n"));
        text("vbnewline", QStringLiteral("\r\n"));
        text("vbtab", QStringLiteral("\t"));
        text("vbnullstring", QString());
        text("vbnullchar", QString(QChar(0)));
        text("vbformfeed", QStringLiteral("\f"));
        text("vbverticaltab", QStringLiteral("\v"));
        t.insert(QStringLiteral("vbtrue"), Value::Integer(-1));
        t.insert(QStringLiteral("vbfalse"), Value::Integer(0));
        static constexpr std::pair<const char*, std::int32_t> kNumbers[] = {
            {"vbbinarycompare", 0},
            {"vbtextcompare", 1},
            {"vbokonly", 0},
            {"vbokcancel", 1},
            {"vbabortretryignore", 2},
            {"vbyesnocancel", 3},
            {"vbyesno", 4},
            {"vbretrycancel", 5},
            {"vbcritical", 16},
            {"vbquestion", 32},
            {"vbexclamation", 48},
            {"vbinformation", 64},
            {"vbdefaultbutton1", 0},
            {"vbdefaultbutton2", 256},
            {"vbdefaultbutton3", 512},
            {"vbok", 1},
            {"vbcancel", 2},
            {"vbabort", 3},
            {"vbretry", 4},
            {"vbignore", 5},
            {"vbyes", 6},
            {"vbno", 7},
            {"vbempty", 0},
            {"vbnull", 1},
            {"vbinteger", 2},
            {"vblong", 3},
            {"vbsingle", 4},
            {"vbdouble", 5},
            {"vbcurrency", 6},
            {"vbdate", 7},
            {"vbstring", 8},
            {"vbobject", 9},
            {"vberror", 10},
            {"vbboolean", 11},
            {"vbvariant", 12},
            {"vbbyte", 17},
            {"vbarray", 8192},
            {"vbgeneraldate", 0},
            {"vblongdate", 1},
            {"vbshortdate", 2},
            {"vblongtime", 3},
            {"vbshorttime", 4},
            {"vbusesystemdayofweek", 0},
            {"vbsunday", 1},
            {"vbmonday", 2},
            {"vbtuesday", 3},
            {"vbwednesday", 4},
            {"vbthursday", 5},
            {"vbfriday", 6},
            {"vbsaturday", 7},
            {"vbusesystem", 0},
            {"vbfirstjan1", 1},
            {"vbfirstfourdays", 2},
            {"vbfirstfullweek", 3},
            {"vbusedefault", -2},
            {"vbobjecterror", -2147221504},
        };
        for (auto [name, v] : kNumbers)
            number(name, v);
        return t;
    }();
    const auto it = table.constFind(lowered);
    return it == table.constEnd() ? nullptr : &*it;
}

}  // namespace tv::script