// The description's lines and the typed writes into the image.
#include "components/sensors/JOV7xxxConfigurator/sensor_parser.h"

#include "platform/files/cp1251.h"
#include "platform/files/numbers.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>

namespace jov::sensors {

namespace {

// The bytes a field of each type takes (texts take their size).
std::size_t Width(long type, unsigned size) {
    switch (type) {
        case 1:
        case 9:
            return size;
        case 2:
        case 4:
            return 2;
        case 7:
            return 8;
        default:
            return 4;
    }
}

// Reads a field of a description line into `field`; false when the text is no integer of its type.
template <class T>
bool Read(QStringView text, T& field) {
    const std::optional<T> v = tv::ParseIntegerAs<T>(text);
    if (v) field = *v;
    return v.has_value();
}

}  // namespace

int SensorParser::Parse(std::span<std::uint8_t> data, std::span<const std::uint8_t> description) {
    data_ = data;
    fields_.clear();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(description.data()),
                                           static_cast<qsizetype>(description.size()));
    int result = 0;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // id number index type size offset editable name
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        if (parts.size() < 8) {
            result = -1;
            continue;
        }
        Field f;
        int editable = 0;
        const bool ok[] = {Read(parts[0], f.id),    Read(parts[1], f.number), Read(parts[2], f.index),
                           Read(parts[3], f.type),  Read(parts[4], f.size),   Read(parts[5], f.offset),
                           Read(parts[6], editable)};
        f.editable = editable != 0;
        f.name = parts.mid(7).join(u' ');
        if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok)) {
            result = -1;
            continue;
        }
        fields_.push_back(std::move(f));
    }
    return result;
}

int SensorParser::GetListPages() const {
    return static_cast<int>(GetIdentificators().size());
}

std::deque<long> SensorParser::GetIdentificators() const {
    std::deque<long> ids;
    for (const Field& f : fields_)
        if (std::find(ids.begin(), ids.end(), f.id) == ids.end()) ids.push_back(f.id);
    return ids;
}

long SensorParser::GetNumFields(long id, unsigned number) const {
    return static_cast<long>(std::count_if(fields_.begin(), fields_.end(),
                                           [&](const Field& f) { return f.id == id && f.number == number; }));
}

const SensorParser::Field* SensorParser::Find(long id, long field, unsigned number) const {
    for (const Field& f : fields_)
        if (f.id == id && f.number == number && f.index == field) return &f;
    return nullptr;
}

long SensorParser::GetTypeOfArg(long id, long field, unsigned number) const {
    const Field* f = Find(id, field, number);
    return f != nullptr ? f->type : 0;
}
bool SensorParser::IsEditable(long id, long field, unsigned number) const {
    const Field* f = Find(id, field, number);
    return f != nullptr && f->editable;
}
QString SensorParser::GetFieldName(long id, long field, unsigned number) const {
    const Field* f = Find(id, field, number);
    return f != nullptr ? f->name : QString();
}
unsigned SensorParser::GetFieldSize(long id, long field, unsigned number) const {
    const Field* f = Find(id, field, number);
    return f != nullptr ? f->size : 0;
}

bool SensorParser::SetValue(long id, long field, const QString& value, unsigned number) {
    const Field* f = Find(id, field, number);
    if (f == nullptr) return false;
    const std::size_t width = Width(f->type, f->size);
    if (f->offset > data_.size() || width > data_.size() - f->offset) return false;
    std::uint8_t* at = data_.data() + f->offset;
    const auto put = [&](auto v) { std::memcpy(at, &v, sizeof(v)); };
    bool ok = true;
    switch (f->type) {
        case 1:
        case 9: {
            const QByteArray bytes = tv::EncodeCp1251(value).left(static_cast<qsizetype>(width));
            std::fill_n(at, width, 0);
            std::copy(bytes.begin(), bytes.end(), at);
            return true;
        }
        case 2: {
            const auto v = tv::ParseIntegerAs<std::int16_t>(value);
            ok = v.has_value();
            if (ok) put(*v);
            break;
        }
        case 4: {
            const auto v = tv::ParseIntegerAs<std::uint16_t>(value);
            ok = v.has_value();
            if (ok) put(*v);
            break;
        }
        case 5: {
            const auto v = tv::ParseIntegerAs<std::uint32_t>(value);
            ok = v.has_value();
            if (ok) put(*v);
            break;
        }
        case 6:
        case 7: {
            const std::optional<double> v = tv::ParseNumber(value);
            ok = v.has_value();
            if (!ok) break;
            if (f->type == 6)
                put(static_cast<float>(*v));
            else
                put(*v);
            break;
        }
        default: {
            const auto v = tv::ParseIntegerAs<std::int32_t>(value);
            ok = v.has_value();
            if (ok) put(*v);
            break;
        }
    }
    return ok;
}

}  // namespace jov::sensors
