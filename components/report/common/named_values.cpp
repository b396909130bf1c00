// Storing arriving values as named texts.
#include "components/report/common/named_values.h"

#include "platform/files/numbers.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace jov::report {

QString ApplyDecimalSeparator(QString text, const QString& delimiter) {
    if (delimiter == u".") return text.replace(u',', u'.');
    return text.replace(u'.', u',');
}

QString FormatFloat(float value, const NumberFormat& format) {
    const QString text = std::bit_cast<uint32_t>(value) == 0 && !format.replaceZero.isEmpty()
                             ? format.replaceZero
                             : tv::FormatFixed(double(value), std::clamp(format.precision, 0, 6));
    return ApplyDecimalSeparator(text, format.delimiter);
}

namespace {

// The label whose numbered entry the name is ("12_T" is one of "T"), or nothing.
std::optional<QString> ArrayLabelOf(const QString& name) {
    qsizetype digits = 0;
    while (digits < name.size() && name[digits].isDigit())
        ++digits;
    if (digits == 0 || digits == name.size() || name[digits] != u'_') return std::nullopt;
    return name.mid(digits + 1);
}

}  // namespace

void NamedValueStore::Store(const QString& name, const QString& value) {
    if (const auto at = positions_.constFind(name); at != positions_.cend()) {
        entries_[*at].value = value;
        return;
    }
    positions_.insert(name, entries_.size());
    entries_.push_back({name, value});
    removed_.push_back(0);
    if (const std::optional<QString> label = ArrayLabelOf(name)) numbered_[*label].append(name);
}

const std::vector<NamedValue>& NamedValueStore::Entries() const {
    if (dead_ > 0) Compact();
    return entries_;
}

void NamedValueStore::Compact() const {
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (removed_[i]) continue;
        if (kept != i) {
            entries_[kept] = std::move(entries_[i]);
            positions_[entries_[kept].name] = kept;
        }
        ++kept;
    }
    entries_.resize(kept);
    removed_.assign(kept, 0);
    dead_ = 0;
}

void NamedValueStore::StoreValue(const QString& text, uint32_t bits, int kind, const NumberFormat& format) {
    if (text.isEmpty()) return;
    switch (kind) {
        case 0: {
            const int32_t value = std::bit_cast<int32_t>(bits);
            Store(text, value == 0 && !format.replaceZero.isEmpty() ? format.replaceZero : QString::number(value));
            break;
        }
        case 1:
            Store(text, FormatFloat(std::bit_cast<float>(bits), format));
            break;
        case 4: {
            const qsizetype amp = text.indexOf(u'&');
            if (amp < 0)
                Store(text, QString());
            else
                Store(text.mid(amp + 1), text.left(amp));
            break;
        }
        default:
            break;
    }
}

void NamedValueStore::StoreText(const QString& name, const QString& value) {
    Store(QString(name).remove(u'&'), value);
}

void NamedValueStore::RemoveArrayValues(const QString& label) {
    // Only the numbered entries of this label: digits, "_", the label.
    for (const QString& name : numbered_.take(label)) {
        const size_t at = positions_.take(name);
        removed_[at] = 1;
        ++dead_;
    }
}

void NamedValueStore::StoreFloatArray(std::span<const float> elements, const QString& label,
                                      const NumberFormat& format) {
    if (label.isEmpty()) return;
    RemoveArrayValues(label);
    for (size_t i = 0; i < elements.size(); ++i)
        Store(QStringLiteral("%1_%2").arg(i + 1).arg(label), FormatFloat(elements[i], format));
    if (!elements.empty()) Store(label, FormatFloat(elements.back(), format));
}

void NamedValueStore::StoreTextArray(const QStringList& elements, const QString& label) {
    if (label.isEmpty()) return;
    RemoveArrayValues(label);
    // Elements are stored whole: an "&" inside one is part of its text.
    for (qsizetype i = 0; i < elements.size(); ++i)
        Store(QStringLiteral("%1_%2").arg(i + 1).arg(label), elements[i]);
    if (!elements.isEmpty()) Store(label, elements.back());
}

void NamedValueStore::StoreVariableList(const QString& text, const NumberFormat& format) {
    for (const QString& line : text.split(u'\n')) {
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(u'\t');
        // A line that is no entry, or has no value field, is passed over alone.
        if (!fields[0].startsWith(u'&') || fields.size() < 2) continue;
        const QString name = fields[0].mid(1);
        const QString& value = fields[1];
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
            // A text under "&" alone is stored under the empty name, as any other; a number there is not (a value
            // needs its name).
            Store(name, value.mid(1, value.size() - 2));
            continue;
        }
        StoreValue(name, std::bit_cast<uint32_t>(static_cast<float>(tv::LeadingNumber(value))), 1, format);
    }
}

}  // namespace jov::report
