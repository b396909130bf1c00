// A serial port that hands complete lines to its subscribers: the bytes that the port's reader takes are gathered
// (code page 1251) until the delimiter completes a line, and every line that is not empty reaches each handler on the
// owner's GUI thread. Instruments that answer in lines of text are polled over it.
#pragma once

#include "components/instruments/common/serial_port.h"

#include <QString>

#include <functional>
#include <vector>

class CSerialLinePort : public CSerialPort {
public:
    using LineHandler = std::function<void(const QString& line)>;
    // Open's answer when the port cannot be opened; Write's when the port is closed.
    static constexpr int kOpenFailed = 1;
    static constexpr int kWriteFailed = -1;

    // The text that ends a line. Every occurrence of it is taken out of a line.
    QString delimiter = QStringLiteral("\r");

    // The window on whose thread lines are handed out.
    void SetOwnerWindow(tv::WindowHandle owner);

    // Opens the port, applies the line settings, forgets any part of a line and starts the reader: 0, or 1 when the
    // port cannot be opened.
    int Open() override;
    // Closes an open port and ends its reader; 0 also when it was closed.
    int Close() override;
    // Queues the text on an open port: 0, or -1 on a closed port, where it is dropped.
    int Write(const QString& text) override;
    int SetCharacterSize(short value, short* applied = nullptr) { return SetByteSize(value, applied); }

    // Subscribes a handler; answers how many are subscribed now.
    std::size_t ConnectLineHandler(LineHandler handler);
    // Forgets the part of a line received so far, so that the next line is read whole.
    void ClearPartialLine() { lineBuffer_.clear(); }

private:
    void TakePiece(QByteArrayView piece);

    QString lineBuffer_;
    std::vector<LineHandler> handlers_;
};
