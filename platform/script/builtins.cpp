// The language's table of built-in functions, with those that reach beyond it (the user's questions and CreateObject),
// and its named constants. Each group of functions lives in a file of its own; each behaves as the language documents
// it, Null and its errors included.
#include "platform/script/builtins.h"

#include "platform/script/builtins_support.h"
#include "platform/window/questions.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace tv::script {

namespace {

// --- the user and the system
// ---------------------------------------------------------------------------------------------

Value MsgBox(BuiltinContext& c, Args a) {
    // A Null prompt shows as an empty text, while the style and title below are converted as they
    // come.
    const QString prompt = a[0].IsNull() ? QString() : a[0].ToString();
    const std::int32_t style = Given(a, 1) ? a[1].ToLong() : 0;
    // An Empty title falls back to the default just as a missing one does, so a script can skip
    // the argument by passing an unset variable.
    const QString title = Given(a, 2) && !a[2].IsEmpty() ? a[2].ToString() : QStringLiteral("VBScript");
    // Indexed by the low three bits of the style, so the order must stay that of vbOKOnly (0) to
    // vbRetryCancel (5).
    static constexpr Buttons kButtons[] = {Buttons::Ok,          Buttons::OkCancel, Buttons::AbortRetryIgnore,
                                           Buttons::YesNoCancel, Buttons::YesNo,    Buttons::RetryCancel};
    // A style is a sum of independent parts. With vbYesNo + vbQuestion, 4 + 32 = 36, the mask
    // leaves 36 & 7 = 4 for the buttons and 36 & 0x70 = 32 for the icon. Bits outside both masks,
    // such as vbDefaultButton2 (256), have no effect here.
    const int buttons = style & 0x7;
    // The mask can still give 6 or 7, which lie past the end of the six button sets, so they are
    // refused before the array is read.
    if (buttons > 5) Throw(5);
    Icon icon = Icon::None;
    // The icon is a number within these bits and not a set of flags: vbCritical + vbInformation is
    // 80, matches no case and shows no icon.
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
    // The answer's numeric value goes to the script as it is, and scripts compare it with vbOK (1)
    // to vbNo (7), so the numbering of Answer must agree with those constants.
    return Value::Integer(static_cast<std::int16_t>(answer));
}

Value InputBox(BuiltinContext& c, Args a) {
    const QString prompt = a[0].ToString();
    const QString title = Given(a, 1) && !a[1].IsEmpty() ? a[1].ToString() : QStringLiteral("VBScript");
    const QString initial = Given(a, 2) ? a[2].ToString() : QString();
    const std::optional<QString> typed = Questions::Current().InputText(c.owner, prompt, title, initial);
    // No answer and an empty answer both come back as an empty string, so the script cannot tell
    // them apart.
    return Value::String(typed.value_or(QString()));
}

Value CreateObject(BuiltinContext& c, Args a) {
    const QString progId = a[0].ToString();
    // The host supplies the factory. A context without one and a factory that returns null end in
    // the same error 429, which names the ProgID asked for.
    std::shared_ptr<Object> object = c.createObject ? c.createObject(progId) : nullptr;
    if (object == nullptr)
        throw ScriptError::Language(429, ErrorDescription(429) + QStringLiteral(": '%1'").arg(progId));
    return Value::ObjectOf(std::move(object));
}

// GetObject reaches no running object and opens no file: a file is not found, a class has no object to give.
Value GetObject(BuiltinContext&, Args a) {
    const QString path = Given(a, 0) ? a[0].ToString() : QString();
    const QString progId = Given(a, 1) ? a[1].ToString() : QString();
    // The path is tested first, so a call with both a path and a class reports the path. Error 5
    // is left for a call that names neither.
    if (!path.isEmpty()) throw ScriptError::Language(432, ErrorDescription(432) + QStringLiteral(": '%1'").arg(path));
    if (progId.isEmpty()) Throw(5);
    throw ScriptError::Language(429, ErrorDescription(429) + QStringLiteral(": '%1'").arg(progId));
}

// There are no picture objects: a missing file is not found, any other is no picture the system can load.
Value LoadPicture(BuiltinContext&, Args a) {
    const QString path = a[0].ToString();
    if (!path.isEmpty() && !QFileInfo::exists(path))
        throw ScriptError::Language(53, ErrorDescription(53) + QStringLiteral(": '%1'").arg(path));
    // Reached for an existing file and also for an empty path, which skips the existence test
    // above.
    Throw(481);
}

Value ScriptEngine(BuiltinContext&, Args) {
    return Value::String(QStringLiteral("VBScript"));
}
// Major and minor together report version 5.8 of the language to scripts that test for it; the
// build number below does not follow them.
Value ScriptEngineMajorVersion(BuiltinContext&, Args) {
    return Value::Long(5);
}
Value ScriptEngineMinorVersion(BuiltinContext&, Args) {
    return Value::Long(8);
}
// The build of this engine's language, counted on its own.
Value ScriptEngineBuildVersion(BuiltinContext&, Args) {
    return Value::Long(1);
}

// The locales that SetLocale knows, by identifier and by tag.
struct KnownLocale {
    std::int32_t id;
    const char* tag;
};
// The order matters where a language appears twice, because SetLocale takes the first match for a
// bare language: "en" gives 1033 and not 2057, "pt" gives 1046 and not 2070. Tags must be
// lower-case with a hyphen after a two-letter language, since SetLocale compares them in that
// form.
constexpr KnownLocale kLocales[] = {
    {1049, "ru-ru"}, {1033, "en-us"}, {2057, "en-gb"}, {1031, "de-de"}, {1036, "fr-fr"}, {1040, "it-it"},
    {3082, "es-es"}, {1058, "uk-ua"}, {1059, "be-by"}, {1087, "kk-kz"}, {1045, "pl-pl"}, {1029, "cs-cz"},
    {1038, "hu-hu"}, {1043, "nl-nl"}, {1053, "sv-se"}, {1044, "nb-no"}, {1030, "da-dk"}, {1035, "fi-fi"},
    {1046, "pt-br"}, {2070, "pt-pt"}, {1055, "tr-tr"}, {1032, "el-gr"}, {1041, "ja-jp"}, {2052, "zh-cn"},
    {1042, "ko-kr"}, {1061, "et-ee"}, {1062, "lv-lv"}, {1063, "lt-lt"}, {1026, "bg-bg"}, {1048, "ro-ro"},
};

// Reads the same field of the context that SetLocale replaces and LocaleOf turns into a QLocale.
Value GetLocale(BuiltinContext& c, Args) {
    return Value::Long(c.locale);
}

// SetLocale(identifier or tag): answers the locale it replaces; 0, an empty text or no argument is the system's.
Value SetLocale(BuiltinContext& c, Args a) {
    const std::int32_t previous = c.locale;
    std::int32_t next = BuiltinContext::kSystemLocale;
    if (Given(a, 0) && !(a[0].IsString() && a[0].RawString().isEmpty())) {
        NotNull(a[0]);
        // A negative value means that nothing matched; both branches below leave it so for an
        // unknown locale.
        std::int32_t wanted = -1;
        // A text that reads as a number, such as "1033", is taken as an identifier by the other
        // branch.
        if (a[0].IsString() && !ParseNumber(a[0].RawString())) {
            // Brings the text to the form of the table: " EN_GB " becomes "en-gb" and finds 2057.
            // A region that is not listed does not fall back to its language, so "en-au" matches
            // nothing.
            const QString tag = a[0].RawString().trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
            for (const KnownLocale& l : kLocales)
                if (tag == QLatin1String(l.tag) || tag == QLatin1String(l.tag).left(2)) {
                    wanted = l.id;
                    break;
                }
        } else {
            const std::int32_t id = a[0].ToLong();
            // 0 is not in the table, so the loop below leaves this choice alone.
            if (id == 0) wanted = BuiltinContext::kSystemLocale;
            for (const KnownLocale& l : kLocales)
                if (l.id == id) wanted = id;
        }
        // Thrown before the context is touched, so a refused locale leaves the current one in
        // force.
        if (wanted < 0) Throw(5);
        next = wanted;
    }
    c.locale = next;
    return Value::Long(previous);
}

// Each row gives the lower-cased name, the fewest and the most arguments, and the function.
// Functions with a minimum of 1 read a[0] without asking whether it was given, so lowering a
// minimum here needs a test there.
constexpr Builtin kSystemBuiltins[] = {
    {"msgbox", 1, 5, MsgBox},
    {"inputbox", 1, 5, InputBox},
    {"createobject", 1, 2, CreateObject},
    {"getobject", 0, 2, GetObject},
    {"loadpicture", 1, 1, LoadPicture},
    {"scriptengine", 0, 0, ScriptEngine},
    {"scriptenginemajorversion", 0, 0, ScriptEngineMajorVersion},
    {"scriptengineminorversion", 0, 0, ScriptEngineMinorVersion},
    {"scriptenginebuildversion", 0, 0, ScriptEngineBuildVersion},
    {"getlocale", 0, 0, GetLocale},
    {"setlocale", 0, 1, SetLocale},
};

}  // namespace

QLocale LocaleOf(const BuiltinContext& c) {
    // QLocale is given the tag with an underscore, so 2070 becomes "pt_pt". An identifier that is
    // not in the table falls through to Russian.
    for (const KnownLocale& l : kLocales)
        if (l.id == c.locale) return QLocale(QString::fromLatin1(l.tag).replace(QLatin1Char('-'), QLatin1Char('_')));
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// Serves the script's Err object: reads and writes the fields of the current error, clears it, or
// raises a new one. For a Put the last argument is the value assigned, so a Put must come with at
// least one argument.
Value InvokeErr(ScriptError& current, const QString& member, Object::Access access, std::span<Object::Argument> args) {
    const QString name = member.toLower();
    const bool put = access == Object::Access::Put;
    // Handles the text properties both ways: a Put stores the new text and answers an empty Value,
    // any other access answers the field.
    const auto text = [&](QString& field) {
        return put ? (field = args.back().value->ToString(), Value()) : Value::String(field);
    };
    // The empty name is the default member, so a bare Err stands for Err.Number in reading and in
    // assignment.
    if (name.isEmpty() || name == QLatin1String("number")) {
        if (!put) return Value::Long(current.number);
        current.number = args.back().value->ToLong();
        return {};
    }
    if (name == QLatin1String("description")) return text(current.description);
    if (name == QLatin1String("source")) return text(current.source);
    if (name == QLatin1String("helpfile")) return text(current.helpFile);
    if (name == QLatin1String("helpcontext")) {
        if (!put) return Value::Long(current.helpContext);
        current.helpContext = args.back().value->ToLong();
        return {};
    }
    // With a Put, Clear and Raise are passed over and end in error 438 at the bottom, as an
    // unknown member does.
    if (name == QLatin1String("clear") && !put) {
        if (!args.empty()) throw ScriptError::Language(450, ErrorDescription(450) + QStringLiteral(": 'Clear'"));
        current = {};
        return {};
    }
    if (name == QLatin1String("raise") && !put) {
        if (args.empty() || args.size() > 5)
            throw ScriptError::Language(450, ErrorDescription(450) + QStringLiteral(": 'Raise'"));
        // An argument may be left out in the middle as well as at the end: one that is Empty or of
        // type Error counts as not given, and its field comes from the current error.
        const auto given = [&](std::size_t i) {
            return i < args.size() && !args[i].value->IsEmpty() && args[i].value->type() != Type::Error;
        };
        const std::int32_t number = args[0].value->ToLong();
        if (number == 0) Throw(5);
        // What Raise is not given it takes from the fields that were not cleared, so that a handler can raise the
        // error it caught again with its number alone.
        ScriptError e = ScriptError::Raised(number, given(1) ? args[1].value->ToString() : current.source,
                                            given(2) ? args[2].value->ToString() : current.description);
        e.helpFile = given(3) ? args[3].value->ToString() : current.helpFile;
        e.helpContext = given(4) ? args[4].value->ToLong() : current.helpContext;
        // The current error is not changed here; the new number and texts travel in the exception.
        throw e;
    }
    throw ScriptError::Language(438, ErrorDescription(438) + QStringLiteral(": '%1'").arg(member));
}

const Builtin* FindBuiltin(const QString& lowered) {
    // Built once, on the first call. The table holds pointers to the rows, so the arrays behind
    // the groups must live as long as the process. If two groups share a name, the later one
    // replaces the earlier.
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

// Answers null for an unknown name. The table never changes once built, so a pointer into it stays
// valid and may be kept.
const Value* FindConstant(const QString& lowered) {
    static const QHash<QString, Value> table = [] {
        QHash<QString, Value> t;
        // Gives a number the smallest type that holds it, as a literal in a script would have:
        // vbArray (8192) is an Integer, vbObjectError (-2147221504) a Long.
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
        // A string of one zero character, so its length is 1, unlike vbNullString.
        text("vbnullchar", QString(QChar(0)));
        text("vbformfeed", QStringLiteral("\f"));
        text("vbverticaltab", QStringLiteral("\v"));
        t.insert(QStringLiteral("vbtrue"), Value::Integer(-1));
        t.insert(QStringLiteral("vbfalse"), Value::Integer(0));
        static constexpr std::pair<const char*, std::int32_t> kNumbers[] = {
            {"vbbinarycompare", 0},
            {"vbtextcompare", 1},
            {"vbdatabasecompare", 2},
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
            {"vbdefaultbutton4", 768},
            {"vbapplicationmodal", 0},
            {"vbsystemmodal", 4096},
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
            {"vbdataobject", 13},
            {"vbdecimal", 14},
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
        // The colours are Long, as RGB gives them.
        static constexpr std::pair<const char*, std::int32_t> kColours[] = {
            {"vbblack", 0x000000}, {"vbred", 0x0000FF},     {"vbgreen", 0x00FF00}, {"vbyellow", 0x00FFFF},
            {"vbblue", 0xFF0000},  {"vbmagenta", 0xFF00FF}, {"vbcyan", 0xFFFF00},  {"vbwhite", 0xFFFFFF},
        };
        // These bypass the helper above, which would make Integers of the small ones: vbRed is 255
        // and vbBlack 0.
        for (auto [name, v] : kColours)
            t.insert(QString::fromLatin1(name), Value::Long(v));
        return t;
    }();
    const auto it = table.constFind(lowered);
    return it == table.constEnd() ? nullptr : &*it;
}

}  // namespace tv::script
