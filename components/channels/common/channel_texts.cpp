// The texts of the server client: what a failed connect reports, and channel texts resolved in the channel list.
// Apart from the rest of the client, as they need no control.
#include "components/channels/common/server_client.h"

namespace jov::channels {

// Pure lookups over their arguments, with no state kept between calls. A connect result becomes a
// reason text, and an empty one is what makes ReportConnectError log nothing. Channel names
// resolve in two ways that can disagree: parsing takes the first matching record and ignores case,
// while the position lookups take the last one and compare names exactly.
QString ConnectErrorText(std::int32_t result) {
    switch (result) {
        case -1:
            return QStringLiteral("нет свободного места для подключения к серверу");
        case -2:
            return QStringLiteral("не запускается программа JovServer.exe");
        case -3:
            return QStringLiteral("мало оперативной памяти или дискового пространства");
        case -4:
            return QStringLiteral(
                "не хватает вычислительных ресурсов у процессора для подключения дополнительной программы");
        case -7:
            return QStringLiteral("не хватает памяти для организации буферов данных");
        case -8:
            return QStringLiteral(
                "не хватает хэндлеров памяти в системе. Для устранения этой ошибки необходимо "
                "пере-загрузить компьютер");
        default:
            return {};
    }
}

std::vector<ParsedChannel> ParseChannelText(const QString& text, const std::vector<ChannelRecord>& channels) {
    std::vector<ParsedChannel> parsed;
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        std::int32_t id = 0;
        // An unknown name stays in the result with id 0 instead of being dropped. With a list
        // holding only id 5 "Ch1", the text "ch1;;x" gives {5, "ch1"} and {0, "x"}. Pieces are not
        // trimmed, so a space after ";" belongs to the name.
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
    // The index is tested before it is decremented, so the unsigned counter never indexes past the
    // front, and an empty list goes straight to nullopt.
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
