// The BIFF8 workbook layer now lives in platform/office/, where the suite's workbook object model uses it too;
// this header keeps the report's includes of the old place building. New code includes platform/office/xls_document.h.
#pragma once

#include "platform/office/xls_document.h"
