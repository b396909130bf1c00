// The synchronous generator's settings line: one field list serves the writer and the reader.
#include "components/network/JOVSynchroGenerator/generator_table.h"

#include "platform/files/numbers.h"

#include <variant>

namespace jov::network::synchro {

namespace {

constexpr int kFieldCount = 28;

using FieldRef = std::variant<std::int32_t*, float*, bool*, QString*>;

// Field `number` (from 1) of a slot's line, in the line's order, which differs from the records' in three places.
FieldRef Field(GeneratorTable& table, int slot, int number) {
    auto& sinus = table.sinus[slot];
    auto& pulse = table.pulse[slot];
    auto& file = table.file[slot];
    auto& sweep = table.logFreqMod[slot];
    auto& radio = table.radioPulse[slot];
    switch (number) {
        case 1:
            return &table.channel[slot];
        case 2:
            return &table.kind[slot];
        case 3:
            return &sinus.level;
        case 4:
            return &sinus.offset;
        case 5:
            return &sinus.phase;
        case 6:
            return &pulse.amplitude;
        case 7:
            return &pulse.offset;
        case 8:
            return &pulse.duty;
        case 9:
            return &pulse.phase;
        case 10:
            return &file.coefficient;
        case 11:
            return &file.delay;
        case 12:
            return &file.compression;
        case 13:
            return &file.startTime;
        case 14:
            return &file.fileName;
        case 15:
            return &file.cycle;
        case 16:
            return &sweep.startFrequency;
        case 17:
            return &sweep.endFrequency;
        case 18:
            return &sweep.level;
        case 19:
            return &sweep.speed;
        case 20:
            return &sweep.duration;
        case 21:
            return &sweep.inversion;
        case 22:
            return &radio.level;
        case 23:
            return &radio.offset;
        case 24:
            return &radio.fillFrequency;
        case 25:
            return &radio.repetitionFrequency;
        case 26:
            return &radio.periods;
        case 27:
            return &radio.additionalLevel;
        default:
            return &radio.additionalPhase;
    }
}

// A tab or a line break in a file name would shift the fields and slots after it, so it is written as a blank.
QString FileNameField(const QString& name) {
    QString field = name;
    for (QChar& c : field) {
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    }
    return field;
}

QString WriteField(const FieldRef& field) {
    struct Writer {
        QString operator()(std::int32_t* value) const { return QString::number(*value); }
        QString operator()(float* value) const { return tv::FormatFixed(*value, 6); }
        QString operator()(bool* value) const { return *value ? QStringLiteral("1") : QStringLiteral("0"); }
        QString operator()(QString* value) const { return FileNameField(*value); }
    };
    return std::visit(Writer{}, field);
}

// Only numbers take a decimal comma; a file name is kept as it stands.
void ReadField(const FieldRef& field, QStringView token) {
    QString number = token.toString();
    number.replace(u',', u'.');
    struct Reader {
        const QString& number;
        QStringView token;
        void operator()(std::int32_t* value) const {
            if (auto scanned = tv::ScanInteger(number)) *value = scanned->value;
        }
        void operator()(float* value) const {
            if (auto scanned = tv::ScanNumber(number)) *value = static_cast<float>(scanned->value);
        }
        void operator()(bool* value) const {
            if (auto scanned = tv::ScanInteger(number)) *value = scanned->value != 0;
        }
        void operator()(QString* value) const { *value = token.toString(); }
    };
    std::visit(Reader{number, token}, field);
}

}  // namespace

QString SignalKindName(std::int32_t kind) {
    switch (kind) {
        case 0:
            return QStringLiteral("Синус");
        case 1:
            return QStringLiteral("Импульс");
        case 2:
            return QStringLiteral("Файл");
        case 3:
            return QStringLiteral("ЛогЧМ");
        case 4:
            return QStringLiteral("Радиоимпульс");
        default:
            return {};
    }
}

QString WriteSettingsLine(const GeneratorTable& table) {
    // The field list hands out writable references for the reader; a copy shares its file names and costs little.
    GeneratorTable source = table;
    QString line;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        for (int number = 1; number <= kFieldCount; ++number) {
            line += WriteField(Field(source, slot, number));
            line += number < kFieldCount ? u'\t' : u'\n';
        }
    }
    return line;
}

void ReadSettingsLine(QStringView text, GeneratorTable& table) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const qsizetype end = text.indexOf(u'\n');
        if (end < 0) break;  // no closing line feed: this slot and those after it keep their values
        QStringView line = text.first(end);
        text = text.sliced(end + 1);
        // The line feed closes the last field as a tab closes the others; a field without either is incomplete.
        int number = 1;
        qsizetype start = 0;
        while (start <= line.size()) {
            qsizetype tab = line.indexOf(u'\t', start);
            if (tab < 0) tab = line.size();
            if (number <= kFieldCount) ReadField(Field(table, slot, number), line.sliced(start, tab - start));
            ++number;
            start = tab + 1;
        }
    }
}

}  // namespace jov::network::synchro
