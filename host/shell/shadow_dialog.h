// The page-close confirmation: the desktop darkens and one question stands in front of it.
#pragma once

#include <QWidget>

namespace tv::shell {

class CShadowDialog : public QWidget {
    Q_OBJECT

public:
    // How the question ended. The values are the dialog results that the page frame has always tested, inverted:
    // declining ends with IDOK and keeps the page.
    enum Result { kKeepPage = 1, kDeletePage = 2 };

    explicit CShadowDialog(QWidget* parent = nullptr);

    // Shades the desktop, asks, and takes the shade away again.
    Result DoModal();

    static constexpr double kOpacity = 205.0 / 255.0;
};

}  // namespace tv::shell
