// The road of workbook and worksheet objects along the Excel chain (document -> sheet -> cell): an interface output
// lends its object to the interface inputs linked to it by their method RefreshData4, for that call only. A receiver
// that keeps the object keeps its own interface, which answers null once the object's workbook has closed.
#pragma once

#include "base/jov_basic_ole.h"
#include "suite/clients/excel.h"

#include <QString>

namespace jov::services {

inline constexpr tv::DispId kRefreshData4 = 249;

// The tags that say what a lent object is; receivers compare them exactly.
inline const QString kWorkBookTag = QStringLiteral("WorkBook");
inline const QString kWorkSheetTag = QStringLiteral("WorkSheet");

// Calls RefreshData4 (own window, peer pin, tag, object, kind) on every live peer linked to `pin`; a null object
// says that there is none any more. Answers and failures of the peers are ignored.
void SendInterface(CJovBasicOle& from, std::int32_t pin, const QString& tag, const tv::ExcelObject& object,
                   std::int32_t kind = jov::kind::kDispatch);

// The object as the receiver keeps it when it is of the class asked for ("Workbook", "Worksheet"), else null.
tv::ExcelObject KeepObject(const tv::DispatchRef& lent, QStringView className);

}  // namespace jov::services
