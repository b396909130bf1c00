// The cell's texts and numbers, with the component's own decimal separator and never the process's locale.
#include "components/services/JOVExcelWorkCell/cell_text.h"

#include "platform/files/numbers.h"

namespace jov::services {

namespace {

bool IsNumber(tv::VarType type) {
    switch (type) {
        case tv::VarType::I2:
        case tv::VarType::I4:
        case tv::VarType::R4:
        case tv::VarType::R8:
        case tv::VarType::I1:
        case tv::VarType::UI1:
        case tv::VarType::UI2:
        case tv::VarType::UI4:
        case tv::VarType::I8:
        case tv::VarType::UI8:
        case tv::VarType::Int:
        case tv::VarType::UInt:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<QString> CellText(const tv::Variant& value, QChar separator) {
    const tv::Variant& v = value.Deref();
    if (v.IsEmpty()) return QString();
    if (const tv::TypedValue* typed = v.Get<tv::TypedValue>()) {
        if (const QString* text = typed->Text()) return *text;
        return std::nullopt;
    }
    std::optional<QString> text = v.ToText();
    if (text && separator != u'.' && IsNumber(v.Type())) text->replace(u'.', separator);
    return text;
}

float LeadingNumber(const QString& text, QChar separator) {
    QString c = text;
    if (separator != u'.') {
        // A point is no decimal separator here and ends the number; the separator stands for the point.
        c.replace(u'.', QChar(u'\x1'));
        c.replace(separator, u'.');
    }
    return static_cast<float>(tv::LeadingNumber(c));
}

}  // namespace jov::services
