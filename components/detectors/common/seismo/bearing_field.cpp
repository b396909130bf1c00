// The bearing field's zone texts, pair table and field arithmetic.
#include "components/detectors/common/seismo/bearing_field.h"

#include "platform/files/numbers.h"
#include "suite/ipp/jov_ipp.h"

#include <algorithm>
#include <cmath>

namespace jov::detectors::seismo {

namespace {

// Reads numbers one after another from the start of `text`, as one "%f" or "%d" conversion each; the first that is
// missing ends the reading and leaves its field and those after it alone.
struct Scanner {
    // The part not yet read: each successful read moves it past the number taken, so the next call
    // carries on from there.
    QStringView text;
    // Once set, it stays set, so a later field never takes a number that belonged to an earlier
    // one.
    bool failed = false;
    void Float(float& field) {
        if (failed) return;
        const auto n = tv::ScanNumber(text);
        if (!n) {
            failed = true;
            return;
        }
        field = static_cast<float>(n->value);
        text = text.mid(n->length);
    }
    void Integer(std::int32_t& field) {
        if (failed) return;
        const auto n = tv::ScanInteger(text);
        if (!n) {
            failed = true;
            return;
        }
        field = n->value;
        text = text.mid(n->length);
    }
};

// The pieces of `text` that end in `separator`, each counted only while some text still follows its separator.
std::vector<QStringView> Pieces(QStringView text, QChar separator) {
    // A separator at the very end closes no piece: "a;b;" split at ";" gives only "a". Callers
    // append one more separator so that a last piece with its own separator counts.
    std::vector<QStringView> pieces;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(separator, start);
        if (end < 0 || end + 1 >= text.size()) break;
        pieces.push_back(text.mid(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace

// Resets every sensor, then puts the first four near the corners of a 0 to 100 square. The zone's
// own corners and sensorCount stay as they were.
void PlaceDefaultSensors(ZoneLayout& zone) {
    zone.sensors = {};
    zone.sensors[0] = {10, 10, 1};
    zone.sensors[1] = {90, 90, 1};
    zone.sensors[2] = {10, 90, 1};
    zone.sensors[3] = {90, 10, 1};
}

// Four corner numbers, then one tab-led "x y enabled" entry per sensor, the form that
// ReadCoordinatesText takes apart.
QString CoordinatesText(const ZoneLayout& zone) {
    QString text = tv::FormatFixed(zone.x1) + u' ' + tv::FormatFixed(zone.y1) + u' ' + tv::FormatFixed(zone.x2) + u' ' +
                   tv::FormatFixed(zone.y2);
    // The count is only what the project kept; sensors enabled beyond it are listed too, so that none is lost.
    int listed = std::clamp<std::int32_t>(zone.sensorCount, 0, kZoneSensors);
    // Searches down from the last place for the highest enabled sensor. With a count of 2 and
    // sensor 5 enabled, five entries are written: the reader assigns entries by order, so 3 and 4
    // must hold their places.
    for (int s = kZoneSensors; s > listed; --s)
        if (zone.sensors[static_cast<std::size_t>(s - 1)].enabled != 0) {
            listed = s;
            break;
        }
    for (int s = 0; s < listed; ++s) {
        const SensorPlace& p = zone.sensors[static_cast<std::size_t>(s)];
        text += u'\t' + tv::FormatFixed(p.x) + u' ' + tv::FormatFixed(p.y) + u' ' + QString::number(p.enabled);
    }
    return text;
}

// Overwrites only what the text supplies; sensors without an entry keep their values, and
// sensorCount is not updated.
void ReadCoordinatesText(ZoneLayout& zone, QStringView text) {
    Scanner corners{text};
    corners.Float(zone.x1);
    corners.Float(zone.y1);
    corners.Float(zone.x2);
    corners.Float(zone.y2);
    qsizetype tab = text.indexOf(u'\t');
    for (SensorPlace& sensor : zone.sensors) {
        if (tab < 0) return;
        text = text.mid(tab + 1);
        // A new scanner for each entry keeps a malformed one from stopping the sensors after it.
        Scanner entry{text};
        entry.Float(sensor.x);
        entry.Float(sensor.y);
        entry.Integer(sensor.enabled);
        tab = text.indexOf(u'\t');
    }
}

std::vector<std::vector<QString>> SplitPairTable(QStringView text) {
    // With the added line end, a final row counts if it ended in its own; an unterminated one is
    // dropped. The tab added to each row does the same for its last cell.
    const QString table = text.toString() + u'\n';
    std::vector<std::vector<QString>> rows;
    for (const QStringView row : Pieces(table, u'\n')) {
        const QString cells = row.toString() + u'\t';
        std::vector<QString>& out = rows.emplace_back();
        for (const QStringView cell : Pieces(cells, u'\t'))
            out.push_back(cell.toString());
    }
    return rows;
}

// Stops at the first row with fewer than three cells, a blank one included, and returns the pairs
// before it with `complete` false. Cells past the third are ignored.
std::vector<PairRecord> ReadPairTable(QStringView text, bool* complete) {
    std::vector<PairRecord> pairs;
    if (complete != nullptr) *complete = true;
    for (std::vector<QString>& row : SplitPairTable(text)) {
        if (row.size() < 3) {
            if (complete != nullptr) *complete = false;
            break;
        }
        PairRecord& pair = pairs.emplace_back();
        pair.name = std::move(row[0]);
        pair.sensorI = std::move(row[1]);
        pair.sensorJ = std::move(row[2]);
    }
    return pairs;
}

// The tab after the third cell is needed: without it SplitPairTable would drop that cell and
// ReadPairTable would refuse the row.
QString PairListText(std::span<const PairRecord> pairs) {
    QString text;
    for (const PairRecord& pair : pairs)
        text += pair.name + u'\t' + pair.sensorI + u'\t' + pair.sensorJ + QStringLiteral("\t\n");
    return text;
}

std::int32_t PairNumberOfLabel(QStringView label) {
    const qsizetype underscore = label.indexOf(u'_');
    return tv::LeadingInteger(underscore < 0 ? label : label.mid(underscore + 1));
}

// The number starts at the eighth character; a shorter name gives 0, which ComputePairField
// rejects because its sensors count from 1.
std::int32_t SensorNumberOfName(QStringView name) {
    return name.size() > 7 ? tv::LeadingInteger(name.mid(7)) : 0;
}

void ComputePairField(const ZoneLayout& zone, std::int32_t sensorI, std::int32_t sensorJ,
                      std::span<const float> correlation, std::span<float> field) {
    // Cleared before the checks, so a refused call or a skipped cell leaves zeros rather than old
    // values.
    std::fill(field.begin(), field.end(), 0.0f);
    if (sensorI < 1 || sensorI > kZoneSensors || sensorJ < 1 || sensorJ > kZoneSensors) return;
    if (field.size() < static_cast<std::size_t>(kFieldCells)) return;
    const SensorPlace& si = zone.sensors[static_cast<std::size_t>(sensorI - 1)];
    const SensorPlace& sj = zone.sensors[static_cast<std::size_t>(sensorJ - 1)];
    const float width = zone.x2 - zone.x1, height = zone.y2 - zone.y1;
    const float diagonal = std::sqrt(width * width + height * height);
    const auto n = static_cast<std::int64_t>(correlation.size());
    const float count = static_cast<float>(n);
    const auto distance = [](float dx, float dy) {
        return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    };
    for (int r = 0; r < kFieldSide; ++r) {
        // The factor is 1/256, so row 0 lies on y1 and row 128 would lie halfway to y2.
        const float y = zone.y1 + static_cast<float>(r) * height * 0.00390625f;
        for (int c = 0; c < kFieldSide; ++c) {
            const float x = zone.x1 + static_cast<float>(c) * width * 0.00390625f;
            const float ri = distance(x - si.x, y - si.y), rj = distance(x - sj.x, y - sj.y);
            // Maps a distance difference from -diagonal to +diagonal onto 0 to count. With 1000
            // values, equal distances give 500 and a difference of half the diagonal gives 750.
            const float v = count * ((ri - rj) / diagonal + 1) * 0.5f;
            const double lag = std::ceil(static_cast<double>(v));
            // Sensors outside the zone reach beyond the function, and a zone without a diagonal has no lags.
            if (!(lag >= 0 && lag <= static_cast<double>(n))) continue;
            const auto k = static_cast<std::int64_t>(lag);
            // Cells are stored row by row. A lag equal to n, reached at the full diagonal, is one
            // past the last value and gives 0.
            field[static_cast<std::size_t>(r) * kFieldSide + static_cast<std::size_t>(c)] =
                k < n ? correlation[static_cast<std::size_t>(k)] : 0;
        }
    }
}

// A plain sum, not a mean, so its scale grows with the number of pairs added.
void SumPairFields(std::span<const PairRecord> pairs, std::span<float> sum) {
    const auto cells = static_cast<int>(std::min<std::size_t>(sum.size(), kFieldCells));
    ippsZero_32f(sum.data(), cells);
    for (const PairRecord& pair : pairs) {
        // The first cell doubles as a mark: a value of kFieldLeftOut or more excludes the whole
        // pair.
        if (pair.field.size() < static_cast<std::size_t>(cells) || pair.field.front() >= kFieldLeftOut) continue;
        ippsAdd_32f_I(pair.field.data(), sum.data(), cells);
    }
}

}  // namespace jov::detectors::seismo
