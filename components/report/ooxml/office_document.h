// The Office Open XML documents now live in platform/office/, where the suite's workbook object model uses them too;
// this header keeps the report's includes of the old place building. New code includes
// platform/office/office_document.h.
#pragma once

#include "platform/office/office_document.h"
