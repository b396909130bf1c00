// The application looks that the ribbon's look menu offers: a Qt style, a palette and the ribbon's colours for each
// look id, and the stored choice.
#pragma once

#include "host/shell/ribbon.h"

#include <QPalette>
#include <QString>

namespace tv::shell {

struct Look {
    int id = 0;
    QString styleName;  // a Qt style key
    QPalette palette;
    RibbonColors ribbon;
};

// The look for a command id; an id without a look of its own gets the default look (Windows 7).
Look LookFor(int id);
// Sets the application's style and palette.
void ApplyLookToApplication(const Look& look);

// The look stored under "ApplicationLook", 210 when none is stored.
int StoredLook();
// False when the settings could not be written.
[[nodiscard]] bool StoreLook(int id);

}  // namespace tv::shell
