// Writing a project into a copy of the program file, and reading it back at start.
#include "host/shell/compiled_program.h"

#include "host/project/xml_doc.h"
#include "platform/files/numbers.h"
#include "platform/window/questions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace tv::shell {
namespace {

// The trailer after the project's bytes: the marker, then the byte count as 64 bits, little-endian.
constexpr std::array<char, 16> kMarker = {'\0', 'T', 'A', 'L', 'V', 'A', 'N', 'E',
                                          '-',  'P', 'R', 'O', 'J', 'E', 'C', 'T'};
constexpr qint64 kTrailerSize = static_cast<qint64>(kMarker.size()) + 8;
// A program file carries a project only when it has more bytes than the placeholder that stood there once.
constexpr qint64 kPlaceholderSize = 15;

struct Trailer {
    CarriedProject::State state = CarriedProject::State::None;
    qint64 imageSize = 0;  // the program's own bytes, before any project
    qint64 projectSize = 0;
};

Trailer FindTrailer(QFile& file) {
    Trailer trailer;
    const qint64 size = file.size();
    trailer.imageSize = size;
    if (size < kTrailerSize || !file.seek(size - kTrailerSize)) return trailer;
    const QByteArray tail = file.read(kTrailerSize);
    if (tail.size() != kTrailerSize || std::memcmp(tail.constData(), kMarker.data(), kMarker.size()) != 0)
        return trailer;
    const auto length = qFromLittleEndian<quint64>(tail.constData() + kMarker.size());
    if (length > static_cast<quint64>(size - kTrailerSize)) {
        trailer.state = CarriedProject::State::Damaged;
        return trailer;
    }
    trailer.state = CarriedProject::State::Present;
    trailer.projectSize = static_cast<qint64>(length);
    trailer.imageSize = size - kTrailerSize - trailer.projectSize;
    return trailer;
}

void Tell(WindowHandle owner, const QString& text) {
    Questions::Current().Message(owner, text, QString(), Buttons::Ok, Icon::None);
}

bool IsProgramImage(QFile& file) {
    if (!file.seek(0)) return false;
    return file.read(4) == QByteArray(
                               "\x7f"
                               "ELF",
                               4);
}

// The folder of the files that only this user may see: the extracted project and the copies' locks.
QString PrivateFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + u'/';
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// A file that an earlier compile wrote: a program image with a project after it. Only such a file may be replaced.
bool IsCompiledProgramFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !IsProgramImage(file)) return false;
    file.close();
    const CarriedProject carried = ReadCarriedProject(path);
    return carried.state == CarriedProject::State::Present && carried.bytes.size() > kPlaceholderSize;
}

// Why the compile may not put its program where `output` names; empty when nothing is there or it is an earlier
// compiled program. The project's name is the user's to choose, so the file of that name may be anything: the
// program that runs, the one that the copy is made from, or a file of the user's.
QString ReplaceRefusal(const QString& output, const QString& programFile) {
    const QFileInfo info(output);
    if (!info.exists() && !info.isSymLink()) return {};
    const QString shown = QDir::toNativeSeparators(output);
    if (SameFile(output, programFile) || SameFile(output, QCoreApplication::applicationFilePath()))
        return QStringLiteral("Файл «%1» — это сама программа TALVANE, он не будет заменён.").arg(shown);
    if (!IsCompiledProgramFile(output))
        return QStringLiteral("Файл «%1» не является исполняемым модулем проекта, он не будет заменён.").arg(shown);
    return {};
}

bool IsTrue(XmlNode element, const char* name) {
    return QString::fromUtf8(element.attribute(name).value()) == QLatin1String("True");
}

}  // namespace

CarriedProject ReadCarriedProject(const QString& programPath) {
    CarriedProject carried;
    QFile file(programPath);
    if (!file.open(QIODevice::ReadOnly)) return carried;
    const Trailer trailer = FindTrailer(file);
    carried.state = trailer.state;
    if (trailer.state != CarriedProject::State::Present) return carried;
    if (!file.seek(trailer.imageSize)) {
        carried.state = CarriedProject::State::Damaged;
        return carried;
    }
    carried.bytes = file.read(trailer.projectSize);
    if (carried.bytes.size() != trailer.projectSize) carried.state = CarriedProject::State::Damaged;
    return carried;
}

CompileOutcome EmbedProjectResource(const QString& programPath, const QString& projectPath) {
    QFile program(programPath);
    if (!program.open(QIODevice::ReadOnly)) return {};
    if (!IsProgramImage(program)) return {.failure = QStringLiteral("Нет ресурса у файла")};
    const Trailer trailer = FindTrailer(program);
    if (!program.seek(0)) return {.failure = QStringLiteral("Не могу загрузить ресурс")};
    const QByteArray image = program.read(trailer.imageSize);
    if (image.size() != trailer.imageSize) return {.failure = QStringLiteral("Не могу загрузить ресурс")};
    const QFileDevice::Permissions permissions = program.permissions();
    program.close();

    QFile project(projectPath);
    if (!project.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = project.readAll();
    project.close();
    // A program without its project would start as an empty window: nothing is written.
    if (bytes.isEmpty()) return {.failure = QStringLiteral("Проблемы с чтением файла")};

    // The program file is replaced only once the whole copy is on the disk.
    QSaveFile out(programPath);
    if (!out.open(QIODevice::WriteOnly)) return {.failure = QStringLiteral("Невозможно начать обновление ресурса")};
    std::array<char, 8> length{};
    qToLittleEndian<quint64>(static_cast<quint64>(bytes.size()), length.data());
    const bool written = out.write(image) == image.size() && out.write(bytes) == bytes.size() &&
                         out.write(kMarker.data(), kMarker.size()) == static_cast<qint64>(kMarker.size()) &&
                         out.write(length.data(), length.size()) == static_cast<qint64>(length.size());
    if (!written) {
        out.cancelWriting();
        return {.failure = QStringLiteral("Невозможно обновить русурс")};
    }
    if (!out.commit()) return {.failure = QStringLiteral("Ошибка сохранения ресурса")};
    QFile::setPermissions(programPath, permissions | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return {.program = programPath};
}

QString CompiledProgramPath(const QString& projectPath) {
    const QFileInfo info(projectPath);
    QString name = info.fileName();
    if (name.endsWith(QLatin1String(".tpx"), Qt::CaseInsensitive)) name.chop(4);
    // A project file without the extension must not be overwritten by its own program.
    if (name.isEmpty() || name == info.fileName()) name += QStringLiteral(".run");
    return info.absolutePath() + u'/' + name;
}

CompileOutcome CompileProgram(const QString& programFile, const QString& projectPath) {
    const QString output = CompiledProgramPath(projectPath);
    if (const QString refusal = ReplaceRefusal(output, programFile); !refusal.isEmpty()) return {.failure = refusal};
    // An earlier program of the same name is replaced completely.
    if (QFileInfo::exists(output)) {
        QFile::setPermissions(output, QFile::permissions(output) | QFileDevice::WriteOwner);
        QFile::remove(output);
    }
    if (!QFile::copy(programFile, output)) return {};
    QFile::setPermissions(output, QFile::permissions(programFile) | QFileDevice::WriteOwner);
    return EmbedProjectResource(output, projectPath);
}

CompiledProgramState ReadCompiledProgram(const QString& programPath,
                                         const std::function<bool(const CompiledProgramState&)>& mayRun) {
    CompiledProgramState state;
    state.programPath = programPath;
    const CarriedProject carried = ReadCarriedProject(programPath);
    if (carried.state == CarriedProject::State::Damaged) {
        // The program starts as the design environment, with nothing of the damaged project.
        Tell(0, QStringLiteral("Не могу прочитать размер ресурса"));
        return state;
    }
    if (carried.state != CarriedProject::State::Present || carried.bytes.size() <= kPlaceholderSize) return state;
    state.isCompiled = true;
    // The name of the lock, the extracted project and the snapshots, in lower case whatever the file's name.
    state.programBaseName = QFileInfo(programPath).fileName().toLower();
    if (state.programBaseName.endsWith(QLatin1String(".exe"))) state.programBaseName.chop(4);
    if (mayRun && !mayRun(state)) {
        state.refused = true;
        return state;
    }

    const QString extracted = PrivateFolder() + state.programBaseName + QStringLiteral(".tmp");
    if (QFileInfo::exists(extracted) || QFileInfo(extracted).isSymLink()) {
        QFile::setPermissions(extracted, QFile::permissions(extracted) | QFileDevice::WriteOwner);
        if (!QFile::remove(extracted)) {
            Tell(0, QStringLiteral("Ошибка удаления: ") + extracted);
            return state;
        }
    }
    {
        // Made anew, never through a link that someone left in its place.
        QFile file(extracted);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            Tell(0, QStringLiteral("Невозможно создать файл: ") + extracted);
            return state;
        }
        if (file.write(carried.bytes) != carried.bytes.size()) {
            file.close();
            QFile::remove(extracted);
            return state;
        }
    }
    state.startProjectPath = extracted;
    state.extractedPath = extracted;

    CXmlDoc doc;
    if (!doc.Load(extracted)) {
        Tell(0, QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));
        return state;
    }
    for (XmlNode child = doc.GetRootElement().first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "CompileParams") != 0) continue;
        state.asDialog = IsTrue(child, "AsDialog");
        state.asFullWindowMax = IsTrue(child, "AsFullWindowMax");
        state.saveConfigOnClose = IsTrue(child, "SaveConfigOnClose");
        if (const char* cx = child.attribute("CX").value(); *cx != '\0')
            state.cx = tv::LeadingInteger(QString::fromUtf8(cx));
        if (const char* cy = child.attribute("CY").value(); *cy != '\0')
            state.cy = tv::LeadingInteger(QString::fromUtf8(cy));
        if (const char* guid = child.attribute("ProjectGUID").value(); *guid != '\0')
            state.projectGuid = QString::fromUtf8(guid);
    }
    return state;
}

bool LockSingleCopy(const QString& programBaseName) {
    const QByteArray path = QFile::encodeName(PrivateFolder() + programBaseName + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    return true;
}

QString SnapshotPath(const QString& configFolder, const QString& programBaseName, std::int32_t configNumber) {
    return configFolder + programBaseName + QString::number(configNumber) + QStringLiteral(".tcfg");
}

std::optional<QString> ReadProjectGuid(const QString& path) {
    CXmlDoc doc;
    if (!doc.Load(path)) return std::nullopt;
    for (XmlNode child = doc.GetRootElement().first_child(); child; child = child.next_sibling()) {
        if (std::strcmp(child.name(), "CompileParams") != 0) continue;
        if (const char* guid = child.attribute("ProjectGUID").value(); *guid != '\0') return QString::fromUtf8(guid);
    }
    return QString();
}

}  // namespace tv::shell
