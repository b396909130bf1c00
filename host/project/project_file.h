// What the project file holds besides the model's tables, and the messages its writer and reader give.
#pragma once

#include <QString>
#include <QUuid>

#include <vector>

namespace tv {

// The file format version that this program writes and the newest it reads.
inline constexpr const char* kProjectXmlVersion = "1.2";

// How a compiled program of the project starts and closes.
struct CompileParams {
    bool asDialog = false;
    bool asFullWindowMax = false;
    int cx = 498;
    int cy = 500;
    bool saveConfigOnClose = false;
    QUuid projectGuid;
};

// A text for the user: a log record (type 1, failure) or a message box.
struct ProjectMessage {
    enum class Kind { Log, Box };
    Kind kind = Kind::Log;
    QString text;
    bool operator==(const ProjectMessage&) const = default;
};

using ProjectMessages = std::vector<ProjectMessage>;

}  // namespace tv
