// The compound file over libgsf: its reader and writer of OLE2 storage, on bytes held in memory.
#include "platform/office/compound_file.h"

#include "platform/files/safe_write.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace jov::report {
namespace {

// Runs gsf_init once per process, even when several threads arrive together; the functions that
// create libgsf objects call this first.
void EnsureLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Owns one reference of a GObject.
template <class T>
struct GRef {
    // Takes over the reference it is given without adding one, so a constructor's result can be
    // passed straight in; null is allowed and is what callers test for failure.
    explicit GRef(T* object = nullptr) : p(object) {}
    ~GRef() {
        if (p) g_object_unref(p);
    }
    // A copy would release the same single reference twice.
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    T* p;
};

// Takes ownership of cause and frees it even when error is null. The false result serves callers
// that write "return Fail(...), std::nullopt", where the comma drops it and returns the empty
// optional.
bool Fail(QString* error, const QString& text, GError* cause = nullptr) {
    if (error) *error = cause ? text + QStringLiteral(": ") + QString::fromUtf8(cause->message) : text;
    if (cause) g_error_free(cause);
    return false;
}

}  // namespace

std::optional<QByteArray> CompoundStream(const QByteArray& file, const QString& stream, QString* error) {
    EnsureLibrary();
    // FALSE leaves the bytes with the QByteArray, so nothing is copied and file has to outlive
    // input.
    GRef<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()), gsf_off_t(file.size()), FALSE));
    if (!input.p) return Fail(error, QStringLiteral("the file cannot be read")), std::nullopt;
    GError* cause = nullptr;
    GRef<GsfInfile> storage(gsf_infile_msole_new(input.p, &cause));
    if (!storage.p) return Fail(error, QStringLiteral("no compound file"), cause), std::nullopt;
    GRef<GsfInput> child(gsf_infile_child_by_name(storage.p, stream.toUtf8().constData()));
    if (!child.p) return Fail(error, QStringLiteral("no stream \"%1\"").arg(stream)), std::nullopt;
    const gsf_off_t size = gsf_input_size(child.p);
    // Checked before the buffer is allocated; a stream of exactly 2147483648 bytes still passes.
    if (size < 0 || size > kMaxCompoundStream)
        return Fail(error, QStringLiteral("the stream \"%1\" is too large").arg(stream)), std::nullopt;
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    // An empty stream skips the read and comes back as an empty array, which callers can tell from
    // nullopt.
    if (size > 0 && !gsf_input_read(child.p, size_t(size), reinterpret_cast<guint8*>(data.data())))
        return Fail(error, QStringLiteral("the stream \"%1\" cannot be read").arg(stream)), std::nullopt;
    return data;
}

std::optional<QByteArray> ReadCompoundStream(const QString& path, const QString& stream, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString())), std::nullopt;
    // The stream's limit, with room for the storage's own sectors.
    if (file.size() > 2 * kMaxCompoundStream)
        return Fail(error, QStringLiteral("%1 is too large").arg(path)), std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state reveals a short
    // read.
    if (file.error() != QFileDevice::NoError)
        return Fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())), std::nullopt;
    return CompoundStream(bytes, stream, error);
}

std::optional<QByteArray> MakeCompoundFile(const QString& stream, const QByteArray& data, QString* error) {
    EnsureLibrary();
    // Declared outside the block because the finished bytes are read from it after the storage has
    // been closed and released.
    GRef<GsfOutput> memory(gsf_output_memory_new());
    {
        GRef<GsfOutfile> storage(gsf_outfile_msole_new(memory.p));
        if (!storage.p) return Fail(error, QStringLiteral("the compound file cannot be made")), std::nullopt;
        GRef<GsfOutput> child(gsf_outfile_new_child(storage.p, stream.toUtf8().constData(), FALSE));
        if (!child.p) return Fail(error, QStringLiteral("the stream cannot be made")), std::nullopt;
        // Empty data still yields a file with the named stream, of length zero.
        const bool written = data.isEmpty() || gsf_output_write(child.p, size_t(data.size()),
                                                                reinterpret_cast<const guint8*>(data.constData()));
        // The child has to be closed before its storage, whose close writes out the directory and
        // allocation tables. Both come before the check of written, so a failed write still closes
        // them.
        const bool closed = gsf_output_close(child.p) && gsf_output_close(GSF_OUTPUT(storage.p));
        if (!written || !closed) return Fail(error, QStringLiteral("the stream cannot be written")), std::nullopt;
    }
    const gsf_off_t size = gsf_output_size(memory.p);
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.p));
    if (!bytes || size <= 0) return Fail(error, QStringLiteral("the compound file is empty")), std::nullopt;
    // Copies the bytes, since the buffer belongs to memory and goes with it on return.
    return QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
}

bool WriteCompoundFile(const QString& path, const QString& stream, const QByteArray& data, QString* error) {
    // The whole file is built in memory first, so a failure here leaves path untouched.
    const std::optional<QByteArray> file = MakeCompoundFile(stream, data, error);
    return file && tv::WriteFileSafely(path, *file, error);
}

}  // namespace jov::report
