// The report's ordered store of named value texts, and how each kind of arriving value becomes an entry.
#pragma once

#include "components/report/common/template_fill.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

namespace jov::report {

// How numbers become text when they arrive.
struct NumberFormat {
    int precision = 2;        // digits after the point, 0 to 6
    QString delimiter = ",";  // "." keeps a point; anything else gives a comma
    QString replaceZero;      // the text of a zero, when not empty
};

class NamedValueStore {
public:
    // Stores a name's value text: in place when the name is present, else appended.
    void Store(const QString& name, const QString& value);
    // A value arriving with its label: kind 0 an integer, 1 a float in the 32 bits, 4 a text "value&name".
    void StoreValue(const QString& text, uint32_t bits, int kind, const NumberFormat& format);
    // A typed text: the name loses every "&".
    void StoreText(const QString& name, const QString& value);
    // Arrays replace the numbered entries of their label ("1_T", "2_T", ...) and store the last element under the
    // label alone.
    void StoreFloatArray(std::span<const float> elements, const QString& label, const NumberFormat& format);
    void StoreTextArray(const QStringList& elements, const QString& label);
    // The variable-list component's lines: "&name" tab value, a value in double quotes being a text.
    void StoreVariableList(const QString& text, const NumberFormat& format);
    void Clear() {
        entries_.clear();
        removed_.clear();
        positions_.clear();
        numbered_.clear();
        dead_ = 0;
    }

    // The entries in store order; the places of entries that arrays removed are closed up first.
    const std::vector<NamedValue>& Entries() const;
    bool IsEmpty() const { return entries_.size() == dead_; }

private:
    void RemoveArrayValues(const QString& label);
    void Compact() const;

    // A store may gather a hundred thousand values, and arrays arrive again and again: each name's place is
    // indexed, and so are the numbered entries of each array label ("1_T", "2_T", ... under "T"), so that neither
    // storing a value nor an array's removal of its own walks the store. A removed entry leaves a gap that the
    // next reading of the entries closes.
    mutable std::vector<NamedValue> entries_;
    mutable std::vector<char> removed_;
    mutable QHash<QString, size_t> positions_;
    QHash<QString, QStringList> numbered_;
    mutable size_t dead_ = 0;
};

// A float's value text: the zero text for +0.0 when set, else fixed point, then the separator rule.
QString FormatFloat(float value, const NumberFormat& format);
// The separator rule: "." turns every "," into "."; any other delimiter turns every "." into ",".
QString ApplyDecimalSeparator(QString text, const QString& delimiter);

}  // namespace jov::report
