// The server client of the channel components: creation, connection, logging and channel binding.
#include "components/channels/common/server_client.h"

#include "base/module.h"
#include "suite/clients/windowslog.h"

namespace jov::channels {

bool CreateServerControl(tv::CDOstrel& server, tv::Window* parent, tv::ControlSite* site, const QString& caption,
                         int controlId) {
    if (!server.HasWindow() && !server.Create(parent, site, controlId, {}, false)) {
        ReportToEventLog(server, QStringLiteral("Невозможно создать Компонент Server"));
        return false;
    }
    const std::int32_t result = server.Connect();
    if (result != 0) ReportConnectError(server, result, caption);
    return true;
}

QString ConnectErrorText(std::int32_t result) {
    switch (result) {
        case -1:
            return QStringLiteral(": нет свободного места для подключения к серверу");
        case -2:
            return QStringLiteral(": не запускается программа JovServer.exe");
        case -3:
            return QStringLiteral(": мало оперативной памяти или дискового пространства");
        case -4:
            return QStringLiteral(
                ": не хватает вычислительных ресурсов у процессора для подключения дополнительной программы");
        case -7:
            return QStringLiteral(": не хватает памяти для организации буферов данных");
        case -8:
            return QStringLiteral(
                ": не хватает хэндлеров памяти в системе. Для устранения этой ошибки необходимо "
                "пере-загрузить компьютер");
        default:
            return {};
    }
}

void ReportConnectError(const tv::CDOstrel& server, std::int32_t result, const QString& caption) {
    const QString text = ConnectErrorText(result);
    if (!text.isEmpty()) ReportToEventLog(server, caption + text);
}

void ReportToEventLog(const tv::CDOstrel& server, const QString& text) {
    const QString library = server.HasWindow() ? module::LibraryName() : QString();
    tv::CDWindowslog log;
    if (!log.Create(nullptr, nullptr, 0, {}, false)) return;
    log.Write(tv::logrecord::kFailure, tv::logrecord::kFailureFlags, library + QStringLiteral(": ") + text);
    log.Destroy();
}

std::vector<ParsedChannel> ParseChannelText(const QString& text, const std::vector<ChannelRecord>& channels) {
    std::vector<ParsedChannel> parsed;
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        std::int32_t id = 0;
        for (const ChannelRecord& c : channels) {
            if (c.name.compare(piece, Qt::CaseInsensitive) == 0) {
                id = c.id;
                break;
            }
        }
        parsed.push_back({id, piece});
    }
    return parsed;
}

std::optional<std::int32_t> LastPositionById(const std::vector<ChannelRecord>& channels, std::int32_t id) {
    for (std::size_t i = channels.size(); i-- > 0;)
        if (channels[i].id == id) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

std::optional<std::int32_t> LastPositionByName(const std::vector<ChannelRecord>& channels, const QString& name) {
    for (std::size_t i = channels.size(); i-- > 0;)
        if (channels[i].name == name) return static_cast<std::int32_t>(i);
    return std::nullopt;
}

}  // namespace jov::channels
