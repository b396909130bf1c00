// The ZIP package now lives in platform/office/, where the suite's workbook object model uses it too; this header
// keeps the report's includes of the old place building. New code includes platform/office/zip_file.h.
#pragma once

#include "platform/office/zip_file.h"
