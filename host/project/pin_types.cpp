// The pin-type table. The numbers are those that components declare; each output type shares its row with the input.
#include "host/project/pin_types.h"

namespace tv {
namespace {

struct Row {
    const char* outputName;
    const char* inputName;
    ColorRef link;
    ColorRef fill;
    ContactLook contact;
};

// Indexed by (type - 1) / 2; rows without names are the types that no pin may have (15, 16).
constexpr Row kRows[] = {
    {"OUT_SIGNAL", "IN_SIGNAL", 0x008000, 0xA6FFA6, {"F", 0x008000, 0xA6FFA6}},
    {"OUT_BOOL", "IN_BOOL", 0x000080, 0xA6A6FF, {"B", 0x000080, 0xA6A6FF}},
    {"OUT_POLYSIGNAL", "IN_POLYSIGNAL", 0xFF9623, 0xFFDCB4, {"", 0xFF9623, 0xFFDCB4}},
    {"OUT_CONTROLS", "IN_CONTROLS", 0x00B0B0, 0x9ED8D5, {"", 0x48B4AF, 0x9ED8D5}},
    {"OUT_POWER", "IN_POWER", 0x959500, 0x959500, {"", 0x959500, 0xC8C800}},
    {"OUT_ALL", "IN_ALL", 0x00DC00, 0xE8FFE8, {"...", 0x00DC00, 0xE8FFE8}},
    {"OUT_STRING", "IN_STRING", 0x000000, 0xC0C0C0, {"T", 0x000000, 0xC0C0C0}},
    {nullptr, nullptr, kDefaultLinkColor, 0xFFFFFF, {}},
    {"OUT_PARRAY", "IN_PARRAY", 0xFF6A6A, 0xFFE9E9, {"A", 0xFF6A6A, 0xFFDFDF}},
    {"OUT_MANAGE", "IN_MANAGE", 0x098AFF, 0xCDFAFF, {"i", 0x30C4F4, 0xCDFAFF}},
    {"OUT_PARRAY_STRING", "IN_PARRAY_STRING", 0x777639, 0xBABB5E, {"A", 0x777639, 0xBABB5E}},
    {"OUT_EXCEL_INTERFACE", "IN_EXCEL_INTERFACE", 0x1DE6B5, 0xA0E6B5, {"E", 0x1DE6B5, 0xA0E6B5}},
    {"OUT_DOUBLE", "IN_DOUBLE", 0x00A600, 0xC0FFC0, {"", 0x00A600, 0xC0FFC0}},
    // The structure types have a link colour of their own but no name and no contact look.
    {nullptr, nullptr, 0x781478, 0xFFFFFF, {}},
};

const Row* RowOf(int type) {
    if (type < 1 || type > 2 * static_cast<int>(std::size(kRows))) return nullptr;
    return &kRows[(type - 1) / 2];
}

bool IsAll(int type) {
    return Is(type, jov::PinType::OUT_ALL) || Is(type, jov::PinType::IN_ALL);
}
bool IsManage(int type) {
    return Is(type, jov::PinType::OUT_MANAGE) || Is(type, jov::PinType::IN_MANAGE);
}

}  // namespace

QString GetPinTypeName(int type) {
    const Row* row = RowOf(type);
    const char* name = row == nullptr ? nullptr : (type % 2 == 1 ? row->outputName : row->inputName);
    return QString::fromLatin1(name != nullptr ? name : "FORBIDDEN");
}

ColorRef GetLinkColor(int type) {
    const Row* row = RowOf(type);
    return row != nullptr ? row->link : kDefaultLinkColor;
}

ColorRef GetContactFillColor(int type) {
    const Row* row = RowOf(type);
    return row != nullptr ? row->fill : 0xFFFFFF;
}

ContactLook ContactLookOf(int type) {
    const Row* row = RowOf(type);
    return row != nullptr ? row->contact : ContactLook{};
}

LinkLook LinkLookOf(int firstType, int secondType) {
    const int type = IsAll(firstType) && !IsAll(secondType) ? secondType : firstType;
    if (IsManage(firstType) || IsManage(secondType)) return {kManageLinkColor, true};
    return {GetLinkColor(type), false};
}

}  // namespace tv
