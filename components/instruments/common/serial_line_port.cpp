// The line port: pieces from the serial port's reader are cut into lines at the delimiter.
#include "components/instruments/common/serial_line_port.h"

#include "platform/files/cp1251.h"

void CSerialLinePort::SetOwnerWindow(tv::WindowHandle owner) {
    CSerialPort::SetOwnerWindow(owner, [this](QByteArrayView piece) { TakePiece(piece); });
}

int CSerialLinePort::Open() {
    if (CSerialPort::Open() != kOk) return kOpenFailed;
    lineBuffer_.clear();
    StartReading();
    return kOk;
}

int CSerialLinePort::Close() {
    CSerialPort::Close();
    return kOk;
}

int CSerialLinePort::Write(const QString& text) {
    if (!IsOpen()) return kWriteFailed;
    return CSerialPort::Write(text);
}

std::size_t CSerialLinePort::ConnectLineHandler(LineHandler handler) {
    handlers_.push_back(std::move(handler));
    return handlers_.size();
}

// Byte by byte, as the line is tested after each: a delimiter of several characters ends the line where it is
// complete.
void CSerialLinePort::TakePiece(QByteArrayView piece) {
    if (delimiter.isEmpty()) return;
    const QString text = tv::DecodeCp1251(piece);
    for (const QChar c : text) {
        lineBuffer_.append(c);
        if (!lineBuffer_.endsWith(delimiter)) continue;
        const QString line = lineBuffer_.remove(delimiter);
        lineBuffer_.clear();
        if (line.isEmpty()) continue;
        // A handler may close the port, so the handlers are walked over a copy.
        const std::vector<LineHandler> handlers = handlers_;
        for (const LineHandler& handler : handlers)
            handler(line);
    }
}
