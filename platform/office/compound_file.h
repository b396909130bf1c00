// The compound file (OLE2 structured storage) that holds a workbook's "Workbook" stream, over libgsf: reading one
// named stream whole, and making a file that holds one stream.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace jov::report {

// The largest stream that is read: a BIFF8 workbook stays far below it.
constexpr qint64 kMaxCompoundStream = qint64(1) << 31;

// The named stream of the compound file at path (or in file, already in memory); nothing, with the reason in
// *error, when it is no compound file, has no such stream, or the stream is larger than kMaxCompoundStream.
std::optional<QByteArray> ReadCompoundStream(const QString& path, const QString& stream, QString* error = nullptr);
std::optional<QByteArray> CompoundStream(const QByteArray& file, const QString& stream, QString* error = nullptr);

// A compound file holding the one stream; nothing, with the reason in *error, when it cannot be made.
std::optional<QByteArray> MakeCompoundFile(const QString& stream, const QByteArray& data, QString* error = nullptr);
// Makes that file and puts it in place of path, written aside and renamed: an older file stays when it fails.
[[nodiscard]] bool WriteCompoundFile(const QString& path, const QString& stream, const QByteArray& data,
                                     QString* error = nullptr);

}  // namespace jov::report
