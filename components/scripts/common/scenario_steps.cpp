// The scenario's texts and the arguments of its calls.
#include "components/scripts/common/scenario_steps.h"

#include "platform/files/numbers.h"

#include <cmath>
#include <limits>

namespace jov::scripts {
namespace {

const QChar kTab = u'\t';
const QChar kLineFeed = u'\n';

// The lines of a text after a line feed is added at its end, as the readers cut them; the last piece is dropped.
QList<QStringView> LinesOf(QStringView text, bool addLineFeed) {
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kLineFeed) continue;
        lines.append(text.mid(start, i - start));
        start = i + 1;
    }
    if (addLineFeed) lines.append(text.mid(start));
    return lines;
}

// The fields of a line, cut at its tabs.
QList<QStringView> FieldsOf(QStringView line) {
    QList<QStringView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != kTab) continue;
        fields.append(line.mid(start, i - start));
        start = i + 1;
    }
    fields.append(line.mid(start));
    return fields;
}

QString FieldAt(const QList<QStringView>& fields, qsizetype index) {
    return index < fields.size() ? fields[index].toString() : QString();
}

// A text that begins with "&H" or "0x": the prefix made "0x" and the text read by the 32-bit base-16 conversion,
// which saturates at the largest 32-bit value; the digits must follow the prefix at once.
std::uint32_t PrefixedHex(const QString& text) {
    const auto scanned = tv::ScanHex(QStringLiteral("0x") + text.mid(2));
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(scanned ? scanned->value : 0, 0xFFFFFFFFu));
}

enum class Operator : char { None = 0, Plus = '+', Minus = '-', Times = '*', Divide = '/' };

struct Operation {
    Operator op = Operator::None;
    QString left, right;
};

// The first "+", else the first "-", "*" or "/". For floating-point types the sign of an exponent (2e-3) belongs to
// its number.
Operation FindOperation(const QString& text, bool floating) {
    const auto isExponentSign = [&](qsizetype p) {
        if (!floating || p < 2) return false;
        const QChar e = text[p - 1], before = text[p - 2];
        return (e == u'e' || e == u'E') && (before.isDigit() || before == u'.');
    };
    for (const QChar symbol : {u'+', u'-', u'*', u'/'}) {
        for (qsizetype p = text.indexOf(symbol); p >= 0; p = text.indexOf(symbol, p + 1)) {
            if ((symbol == u'+' || symbol == u'-') && isExponentSign(p)) continue;
            return {static_cast<Operator>(symbol.toLatin1()), text.left(p).trimmed(), text.mid(p + 1).trimmed()};
        }
    }
    return {};
}

template <class T>
T Apply(Operator op, T left, T right) {
    switch (op) {
        case Operator::Plus:
            return left + right;
        case Operator::Minus:
            return left - right;
        case Operator::Times:
            return left * right;
        case Operator::Divide:
            return right == T{} ? T{} : left / right;
        case Operator::None:
            break;
    }
    return left;
}

// Integers compute at 64 bits and wrap to the width of their type, as the 32-bit sums would.
std::int64_t Integer64(const QString& text, bool wide) {
    const auto read = [wide](const QString& t) {
        return wide ? tv::LeadingInteger64(t) : static_cast<std::int64_t>(tv::LeadingInteger(t));
    };
    const Operation o = FindOperation(text, false);
    if (o.op == Operator::None) return read(text);
    const auto l = static_cast<std::uint64_t>(read(o.left)), r = static_cast<std::uint64_t>(read(o.right));
    if (o.op == Operator::Divide) {
        const std::int64_t right = read(o.right), left = read(o.left);
        if (right == 0 || (right == -1 && left == std::numeric_limits<std::int64_t>::min())) return 0;
        return left / right;
    }
    return static_cast<std::int64_t>(Apply(o.op, l, r));
}

double Floating(const QString& text) {
    const Operation o = FindOperation(text, true);
    if (o.op == Operator::None) return tv::LeadingNumber(text);
    return Apply(o.op, tv::LeadingNumber(o.left), tv::LeadingNumber(o.right));
}

bool IsTextType(const QString& name) {
    return name == u"LPCOLESTR" || name == u"LPOLESTR";
}

bool IsBoolType(const QString& name) {
    return name == u"VARIANT_BOOL" || name == u"bool";
}

}  // namespace

QString FormatScriptText(std::span<const ScenarioStep> steps) {
    QString text;
    for (const ScenarioStep& s : steps) {
        for (const QString* field : {&s.caption, &s.scriptName, &s.member, &s.kind, &s.argTypes, &s.params})
            text += *field + kTab;
        text += s.comment + kLineFeed;
    }
    return text;
}

std::vector<ScenarioStep> ParseScriptText(QStringView text) {
    std::vector<ScenarioStep> steps;
    for (QStringView line : LinesOf(text, false)) {
        const QList<QStringView> f = FieldsOf(line);
        ScenarioStep step;
        step.caption = FieldAt(f, 0);
        step.scriptName = FieldAt(f, 1);
        step.member = FieldAt(f, 2);
        step.kind = FieldAt(f, 3);
        step.argTypes = FieldAt(f, 4);
        step.params = FieldAt(f, 5);
        step.comment = FieldAt(f, 6);
        steps.push_back(std::move(step));
    }
    return steps;
}

QString FormatScenarioFile(std::span<const ScenarioStep> steps) {
    QString text;
    for (const ScenarioStep& s : steps) {
        if (s.deleted) continue;
        for (const QString* field : {&s.caption, &s.kind, &s.member, &s.argTypes, &s.params})
            text += *field + kTab;
        text += s.comment + kLineFeed;
    }
    return text;
}

ScenarioFileSteps ParseScenarioFile(QStringView text) {
    ScenarioFileSteps result;
    QString clean = text.toString();
    clean.remove(QChar(0));
    for (QStringView line : LinesOf(clean, true)) {
        if (line.isEmpty()) continue;
        const QList<QStringView> f = FieldsOf(line);
        if (f.size() < 5) {
            result.malformed = true;
            break;
        }
        ScenarioStep step;
        step.caption = FieldAt(f, 0);
        step.kind = FieldAt(f, 1);
        step.member = FieldAt(f, 2);
        step.argTypes = FieldAt(f, 3);
        step.params = FieldAt(f, 4);
        step.comment = FieldAt(f, 5);
        step.objectChosen = true;
        result.steps.push_back(std::move(step));
    }
    return result;
}

QStringList ParseExcludedList(QStringView text) {
    QStringList excluded;
    constexpr int kMaxEntries = 1000, kMaxFields = 1000;
    // The reader takes the file's last character for an end mark and drops it.
    QStringView rest = text.isEmpty() ? text : text.first(text.size() - 1);
    for (int e = 0; e < kMaxEntries; ++e) {
        const qsizetype begin = rest.indexOf(u"<begin>");
        if (begin < 0) break;
        const qsizetype end = rest.indexOf(u"<end>", begin);
        if (end < 0) break;
        QStringView entry = rest.mid(begin + 7, end - begin - 7);
        rest = rest.mid(end + 5);
        QList<QStringView> fields;
        for (int k = 0; k < kMaxFields; ++k) {
            const qsizetype open = entry.indexOf(u'<');
            if (open < 0) break;
            const qsizetype close = entry.indexOf(u'>', open);
            if (close < 0) break;
            fields.append(entry.mid(open + 1, close - open - 1));
            entry = entry.mid(close + 1);
        }
        if (fields.size() >= 3 && tv::LeadingInteger(fields[0]) == 1 && fields[2] != u"ROOT")
            excluded.append(fields[2].toString());
    }
    return excluded;
}

ParsedVariables ParseVariableList(QStringView text) {
    ParsedVariables result;
    for (QStringView line : LinesOf(text, true)) {
        if (line.isEmpty()) continue;
        const QList<QStringView> f = FieldsOf(line);
        if (f.size() < 2) {
            result.malformed = true;
            break;
        }
        result.variables.push_back({f[0].toString(), f[1].toString()});
    }
    return result;
}

QString SubstituteVariable(const QString& params, std::span<const Variable> variables) {
    for (const Variable& v : variables) {
        if (v.name.isEmpty()) continue;
        const qsizetype at = params.indexOf(v.name);
        if (at < 0) continue;
        const Variable* longest = &v;
        for (const Variable& other : variables)
            if (other.name.size() > longest->name.size() && QStringView(params).mid(at).startsWith(other.name))
                longest = &other;
        return params.left(at) + longest->value + params.mid(at + longest->name.size());
    }
    return params;
}

int ArgumentCount(const QString& argTypes) {
    return 1 + static_cast<int>(QStringView(argTypes).mid(1).count(u','));
}

std::vector<tv::Variant> ConvertArguments(const QString& argTypes, const QString& params, int count) {
    std::vector<tv::Variant> args(static_cast<std::size_t>(std::max(count, 0)));
    QString types = argTypes + u',';
    QString texts = params + u',';
    for (int k = 0; k < count; ++k) {
        const qsizetype typeEnd = types.indexOf(u',');
        const QString type = (typeEnd < 0 ? types : types.left(typeEnd)).trimmed();
        types = typeEnd < 0 ? QString() : types.mid(typeEnd + 1);
        const qsizetype textEnd = texts.indexOf(u',');
        const QString text = textEnd < 0 ? QString() : texts.left(textEnd);
        texts = textEnd < 0 ? QString() : texts.mid(textEnd + 1);
        tv::Variant& arg = args[static_cast<std::size_t>(k)];
        if (IsTextType(type)) {
            const bool quoted = text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"');
            arg = quoted ? text.mid(1, text.size() - 2) : text;
        } else if (type == u"void") {
            arg = tv::Variant::Null();
        } else if (IsBoolType(type)) {
            // True travels as 1, not as the language's -1.
            arg = tv::VBool::FromRaw(text == u"true" || text == u"1" ? 1 : 0);
        } else {
            arg = ConvertNumber(type, text);
        }
    }
    return args;
}

tv::Variant ConvertNumber(const QString& typeName, const QString& text) {
    const QString type = typeName.trimmed();
    if (type == u"short") return static_cast<std::int16_t>(Integer64(text, false));
    if (type == u"int" || type == u"WORD") return tv::Variant::Int(static_cast<std::int32_t>(Integer64(text, false)));
    if (type == u"LONGLONG" || type == u"ULONGLONG") return Integer64(text, true);
    if (type == u"long" || type == u"DWORD") {
        if (text.startsWith(u"&H") || text.startsWith(u"0x")) return static_cast<std::int32_t>(PrefixedHex(text));
        return static_cast<std::int32_t>(Integer64(text, false));
    }
    if (type == u"float") return static_cast<float>(Floating(text));
    if (type == u"double") return Floating(text);
    return {};
}

}  // namespace jov::scripts
