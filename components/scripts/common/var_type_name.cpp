// The type names of the editors.
#include "components/scripts/common/var_type_name.h"

#include <utility>

namespace jov::scripts {

QString VarTypeName(std::uint32_t code) {
    static constexpr std::pair<std::uint32_t, const char*> kNames[] = {
        {2, "short"},
        {3, "long"},
        {4, "float"},
        {5, "double"},
        {6, "CY or CY*"},
        {7, "DATE"},
        {8, "LPCOLESTR"},
        {9, "IDispatch*"},
        {10, "SCODE"},
        {11, "VARIANT_BOOL"},
        {12, "VARIANT(& or *)"},
        {26, "VARIANT(& or *)"},
        {13, "IUnknown*"},
        {14, "IUnknown*"},
        {16, "signed char"},
        {17, "BYTE"},
        {18, "WORD"},
        {19, "DWORD"},
        {20, "LONGLONG"},
        {21, "ULONGLONG"},
        {22, "int"},
        {23, "UINT"},
        {24, "void"},
        {25, "HRESULT"},
        {27, "VT_SAFEARRAY"},
        {28, "VT_CARRAY"},
        {29, "OLE_HANDLE"},
        {30, "VT_LPSTR"},
        {31, "VT_LPWSTR"},
        {36, "VT_RECORD"},
        {37, "int*"},
        {38, "UINT*"},
        {64, "VT_FILETIME"},
        {65, "VT_BLOB"},
        {68, "VT_BLOB"},
        {66, "VT_STREAM"},
        {67, "VT_STORAGE"},
        {69, "VT_STORED_OBJECT"},
        {70, "VT_BLOB_OBJECT"},
        {71, "VT_BLOB_OBJECT"},
        {72, "VT_BLOB_OBJECT"},
        {73, "VT_VERSIONED_STREAM"},
        {0xFFF, "VT_BSTR_BLOB"},
        {0x1000, "SAFEARRAY*"},
        {0x2000, "SAFEARRAY*"},
        {0x4000, "*"},
        {0x8000, "VT_RESERVED"},
        {0xFFFF, "VT_ILLEGAL"},
    };
    for (const auto& [value, name] : kNames)
        if (value == code) return QString::fromUtf8(name);
    return {};
}

}  // namespace jov::scripts
