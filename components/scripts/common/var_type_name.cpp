// The table of type texts.
#include "components/scripts/common/var_type_name.h"

namespace jov::scripts {

QString VarTypeName(std::uint32_t code) {
    const char* text = "";
    switch (code) {
        case 2:
            text = "short";
            break;
        case 3:
            text = "long";
            break;
        case 4:
            text = "float";
            break;
        case 5:
            text = "double";
            break;
        case 6:
            text = "CY or CY*";
            break;
        case 7:
            text = "DATE";
            break;
        case 8:
            text = "LPCOLESTR";
            break;
        case 9:
            text = "IDispatch*";
            break;
        case 10:
            text = "SCODE";
            break;
        case 11:
            text = "VARIANT_BOOL";
            break;
        case 12:
        case 26:
            text = "VARIANT(& or *)";
            break;
        case 13:
        case 14:
            text = "IUnknown*";
            break;
        case 16:
            text = "signed char";
            break;
        case 17:
            text = "BYTE";
            break;
        case 18:
            text = "WORD";
            break;
        case 19:
            text = "DWORD";
            break;
        case 20:
            text = "LONGLONG";
            break;
        case 21:
            text = "ULONGLONG";
            break;
        case 22:
            text = "int";
            break;
        case 23:
            text = "UINT";
            break;
        case 24:
            text = "void";
            break;
        case 25:
            text = "HRESULT";
            break;
        case 27:
            text = "VT_SAFEARRAY";
            break;
        case 28:
            text = "VT_CARRAY";
            break;
        case 29:
            text = "OLE_HANDLE";
            break;
        case 30:
            text = "VT_LPSTR";
            break;
        case 31:
            text = "VT_LPWSTR";
            break;
        case 36:
            text = "VT_RECORD";
            break;
        case 37:
            text = "int*";
            break;
        case 38:
            text = "UINT*";
            break;
        case 64:
            text = "VT_FILETIME";
            break;
        case 65:
        case 68:
            text = "VT_BLOB";
            break;
        case 66:
            text = "VT_STREAM";
            break;
        case 67:
            text = "VT_STORAGE";
            break;
        case 69:
            text = "VT_STORED_OBJECT";
            break;
        case 70:
        case 71:
        case 72:
            text = "VT_BLOB_OBJECT";
            break;
        case 73:
            text = "VT_VERSIONED_STREAM";
            break;
        case 0xFFF:
            text = "VT_BSTR_BLOB";
            break;
        case 0x1000:
        case 0x2000:
            text = "SAFEARRAY*";
            break;
        case 0x4000:
            text = "*";
            break;
        case 0x8000:
            text = "VT_RESERVED";
            break;
        case 0xFFFF:
            text = "VT_ILLEGAL";
            break;
        default:
            break;
    }
    return QString::fromLatin1(text);
}

}  // namespace jov::scripts
