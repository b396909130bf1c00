// What the seismic components share about their structure log: where it is opened, and a structure logged right
// before it goes out.
#pragma once

#include "base/contract.h"
#include "base/jov_basic_ole.h"
#include "components/detectors/common/seismo/structure_log.h"
#include "platform/automation/typed_value.h"
#include "suite/clients/jov_path.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace jov::detectors::seismo {

// The control id of the path control that names the suite's folders.
inline constexpr int kPathControlId = 1701;

// The log of the running program in the folder that the suite's path control names "DirSignal"; the control is made
// as a child of the component for the question and dropped again. Null when no schema is registered. The log's first
// failure is recorded under the component's caption.
inline std::unique_ptr<logging::QueuedLog> OpenComponentLog(CJovBasicOle& component, tv::ControlSite* site,
                                                            const std::vector<std::vector<std::uint8_t>>& compiled) {
    tv::CDJovPath paths;
    QString folder;
    if (paths.Create(&component, site, kPathControlId)) folder = paths.GetPath(QStringLiteral("DirSignal"));
    paths.Destroy();
    return logging::OpenProgramLog(folder, compiled,
                                   [&component](const QString& text) { component.PostFailure(text); });
}

// A structure written to the log (when there is one; a log that fails stops nothing) and made ready to send: kind
// 26, value -1.0, the bytes its own copy.
inline tv::TypedValue LoggedStructure(logging::QueuedLog* log, std::span<const std::uint8_t> bytes) {
    if (log != nullptr) log->Write(bytes);
    tv::TypedValue value;
    value.kind = jov::kind::kStructure;
    value.SetDouble(-1.0);
    value.payload = tv::Block(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return value;
}

}  // namespace jov::detectors::seismo
