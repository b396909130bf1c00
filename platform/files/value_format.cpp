/*
 * Expands a printf-like format against a list of doubles. FormatValues walks the format once,
 * copies plain text, splits each conversion into flags, width and precision, takes the next value
 * and leaves the filling up to the width to Padded. The position in the values moves on only for a
 * recognised conversion, so an unknown one uses up nothing. A text inserted into a format must go
 * through EscapePercent first, or its percent signs would be read as conversions.
 */
#include "platform/files/value_format.h"

#include <cmath>

namespace tv {

namespace {

// Text that already fills the width comes back uncut. Example: "%+06.1f" with 3.14159 gives
// "+3.1", and the two missing zeros go in after the sign: "+003.1".
QString Padded(QString text, int width, bool left, QChar fill) {
    if (text.size() >= width) return text;
    const QString padding(width - text.size(), fill);
    if (left) return text + padding;
    // Zeros go after a sign.
    if (fill == u'0' && !text.isEmpty() && (text[0] == u'-' || text[0] == u'+' || text[0] == u' '))
        return text.left(1) + padding + text.mid(1);
    return padding + text;
}

}  // namespace

QString FormatValues(QStringView format, std::span<const double> values) {
    QString out;
    std::size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // %[flags][width][.precision]conversion
        qsizetype j = i + 1;
        bool left = false, zero = false, plus = false, space = false;
        for (; j < format.size(); ++j) {
            const QChar f = format[j];
            if (f == u'-')
                left = true;
            else if (f == u'0')
                zero = true;
            else if (f == u'+')
                plus = true;
            else if (f == u' ')
                space = true;
            else
                break;
        }
        int width = 0, precision = -1;
        // No digit is taken once width has reached 1000, which keeps it below 10,000; a fifth
        // digit then stands where the conversion is expected, and the piece is copied as text.
        for (; j < format.size() && format[j].isDigit() && width < 1000; ++j)
            width = width * 10 + format[j].digitValue();
        if (j < format.size() && format[j] == u'.') {
            precision = 0;
            for (++j; j < format.size() && format[j].isDigit() && precision < 100; ++j)
                precision = precision * 10 + format[j].digitValue();
        }
        while (j < format.size() && (format[j] == u'l' || format[j] == u'h'))
            ++j;
        // The format ended inside a conversion: everything from its percent sign on stays as text.
        if (j >= format.size()) {
            out += format.mid(i);
            break;
        }
        const QChar conv = format[j];
        QString text;
        const bool known = QStringView(u"diufFeEgG").contains(conv);
        if (!known) {
            out += format.mid(i, j - i + 1);
            i = j;
            continue;
        }
        i = j;
        if (next >= values.size()) continue;
        const double v = values[next++];
        // Integers are cut toward zero, not rounded: 2.9 gives 2 and -2.9 gives -2. The precision
        // has no effect on them.
        if (conv == u'd' || conv == u'i' || conv == u'u') {
            text = std::isfinite(v) ? QString::number(static_cast<long long>(std::trunc(v))) : QStringLiteral("nan");
        } else if (!std::isfinite(v)) {
            text = std::isnan(v) ? QStringLiteral("nan") : (v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
        } else {
            const char style = static_cast<char>(conv.toLatin1());
            text = QString::number(v, style == 'F' ? 'f' : style, precision < 0 ? 6 : precision);
        }
        if (!text.startsWith(u'-') && (plus || space)) text.prepend(plus ? u'+' : u' ');
        out += Padded(text, width, left, zero && !left ? u'0' : u' ');
    }
    return out;
}

QString EscapePercent(QString text) {
    return text.replace(u'%', QStringLiteral("%%"));
}

}  // namespace tv
