// The key buffer of the hidden service mode.
#include "host/pages/service_mode.h"

#include "platform/files/settings.h"

namespace tv {

ServiceModeCodes ServiceModeCodes::Stored() {
    const Settings settings;
    ServiceModeCodes codes;
    codes.on = settings.Text(QStringLiteral("ServiceModeOnCode"), codes.on);
    codes.off = settings.Text(QStringLiteral("ServiceModeOffCode"), codes.off);
    return codes;
}

std::optional<bool> ServiceModeKeys::Released(int virtualKey, const ServiceModeCodes& codes) {
    buffer_.append(QChar(static_cast<char16_t>(virtualKey)));
    std::optional<bool> mode;
    if (buffer_.size() >= ServiceModeCodes::kLength) {
        buffer_ = buffer_.toLower();
        if (buffer_ == codes.on.toLower())
            mode = true;
        else if (buffer_ == codes.off.toLower())
            mode = false;
        // The buffer keeps the last keys typed, one fewer than a code.
        buffer_.remove(0, 1);
    }
    return mode;
}

}  // namespace tv
