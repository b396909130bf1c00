// The sensor data files' parser: a description (".dscr") lists the fields of each structure of a sensor's data
// image (".dat") with their types, sizes and places, and values given as text are written into the image in place.
// docs/sensor-data-files.md gives both formats. Every write is bounded by the image.
#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace jov::sensors {

class SensorParser {
public:
    // Reads the description; the image is the caller's and is changed in place by SetValue. 0, or -1 when the
    // description holds a line that is not a field.
    int Parse(std::span<std::uint8_t> data, std::span<const std::uint8_t> description);
    int GetListPages() const;
    std::deque<long> GetIdentificators() const;
    long GetNumFields(long id, unsigned number) const;
    long GetTypeOfArg(long id, long field, unsigned number) const;
    bool IsEditable(long id, long field, unsigned number) const;
    QString GetFieldName(long id, long field, unsigned number) const;
    unsigned GetFieldSize(long id, long field, unsigned number) const;
    // False when the field is unknown, the text is no value of its type, or the field lies outside the image.
    bool SetValue(long id, long field, const QString& value, unsigned number);

private:
    struct Field {
        long id = 0;
        unsigned number = 0;
        long index = 0;
        long type = 0;
        unsigned size = 0;
        std::size_t offset = 0;
        bool editable = false;
        QString name;
    };
    const Field* Find(long id, long field, unsigned number) const;

    std::span<std::uint8_t> data_;
    std::vector<Field> fields_;
};

}  // namespace jov::sensors
