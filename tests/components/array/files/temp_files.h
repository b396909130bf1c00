// A folder of its own for each test, the files written into it, and the bytes of the binary formats.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace files_test {

class TempFiles {
public:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Folder() const { return dir_.path(); }
    // Writes the bytes, making the folders on the way; answers the path.
    QString Write(const QString& name, const QByteArray& bytes) const {
        QString path = Path(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir dir_;
};

// Samples as a signal archive holds them.
inline QByteArray LittleEndianFloats(const std::vector<float>& values) {
    QByteArray bytes(static_cast<qsizetype>(values.size() * 4), '\0');
    for (std::size_t i = 0; i < values.size(); ++i)
        qToLittleEndian(values[i], bytes.data() + i * 4);
    return bytes;
}

// A canonical 44-byte WAV header with the given fields, then `data` zero bytes of samples.
inline QByteArray WaveHeader(int tag, int channels, int rate, int bits, qsizetype data) {
    QByteArray h(44, '\0');
    h.replace(0, 4, "RIFF");
    h.replace(8, 8, "WAVEfmt ");
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(tag), h.data() + 20);
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(channels), h.data() + 22);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(rate), h.data() + 24);
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(bits), h.data() + 34);
    h.replace(36, 4, "data");
    return h + QByteArray(data, '\0');
}

}  // namespace files_test
