// Labels of the display controls' scales.
#include "suite/displays/display_look.h"

#include <QString>

namespace tv::displays {

QString ScaleLabel(double v, int decimals) {
    QString text = QString::number(v, 'f', std::clamp(decimals, 0, 6));
    // Zeros are cut only behind a point; otherwise 100 would become 1.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // A small negative such as -0.001 rounds to -0.00 and is trimmed to -0.
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

}  // namespace tv::displays
