// The measurement-server client that every channel component carries: creating and connecting its own server control,
// writing connection failures to the suite's log, and binding a channel-name input to a position in the channel list
// that the host pushed. The failures go through the component's own road to the log (CJovBasicOle::ReportFailure).
//
// A component owns a tv::CDOstrel as a member, calls CreateServerControl from OnCreate and Disconnect in its close
// before the base close. Without a control every server call answers -101, -101.0 or an empty text, and the component
// goes on with those answers.
#pragma once

#include "base/jov_basic_ole.h"
#include "suite/clients/ostrel.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace jov::channels {

// The control id of the server control that a component creates for itself.
inline constexpr int kServerControlId = 0;

// Creates the server control as a hidden child of `parent` (events to `site`) and connects it. A failed connect is
// logged as "<library>: <caption>: <reason>"; the answer is still true. False when the control cannot be made: then
// ": Невозможно создать Компонент Server" is logged and every call answers its no-server value.
bool CreateServerControl(CJovBasicOle& component, tv::CDOstrel& server, tv::Window* parent, tv::ControlSite* site,
                         int controlId = kServerControlId);

// Why a connect failed; empty for results that report nothing (0, -5, -6, others).
QString ConnectErrorText(std::int32_t result);
// Logs "<library>: <caption>: <reason>" when the result has a reason.
void ReportConnectError(CJovBasicOle& component, std::int32_t result);

// A channel input whose value carries this in its bits asks for no channel.
inline constexpr std::uint32_t kIgnoredChannel = 0xFFFF;

// One name of a channel text with the id of the listed channel of that name (compared without case), 0 when none.
struct ParsedChannel {
    std::int32_t id = 0;
    QString name;
};

// Splits a channel text at ";" (empty pieces skipped) and resolves each name in the list.
std::vector<ParsedChannel> ParseChannelText(const QString& text, const std::vector<ChannelRecord>& channels);

// The position of the last listed channel with this id, or with exactly this name (case included); none when no
// record matches.
std::optional<std::int32_t> LastPositionById(const std::vector<ChannelRecord>& channels, std::int32_t id);
std::optional<std::int32_t> LastPositionByName(const std::vector<ChannelRecord>& channels, const QString& name);

}  // namespace jov::channels
