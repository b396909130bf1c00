// Hidden service mode: a three-key code typed while a page view has the keyboard focus shows the windows that the
// unit programs and the components that drive them keep hidden, and another code hides them again. Nothing in the
// menus leads here; the codes are settings.
#pragma once

#include <QString>

#include <optional>

namespace tv {

class CCommon;

// The two codes, compared in lower case.
struct ServiceModeCodes {
    static constexpr int kLength = 3;
    QString on = QStringLiteral("vq1");
    QString off = QStringLiteral("vq0");

    // "ServiceModeOnCode" and "ServiceModeOffCode" of the program's settings, or the defaults.
    static ServiceModeCodes Stored();
};

// The last keys released on one view.
class ServiceModeKeys {
public:
    // One released key by its virtual-key number: the character of that number joins the buffer, so letters count
    // as their capitals and keypad digits as the characters 0x60 to 0x69. Answers true or false when the buffer
    // now ends with the on-code or the off-code.
    std::optional<bool> Released(int virtualKey, const ServiceModeCodes& codes);
    const QString& Buffer() const { return buffer_; }

private:
    QString buffer_;
};

}  // namespace tv
