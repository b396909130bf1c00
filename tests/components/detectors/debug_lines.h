// What the components under test write to the debugger, collected for the tests that read their debug lines.
#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace detector_test {

// Collects what the components write to the debugger, from any thread, while it lives.
class DebugLines {
public:
    DebugLines() {
        sink_ = &lines_;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard lock(mutex_);
            sink_->append(text);
        });
    }
    ~DebugLines() { qInstallMessageHandler(previous_); }
    QStringList Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int Count(const QString& pattern) const {
        return static_cast<int>(Lines().filter(QRegularExpression(pattern)).size());
    }

private:
    static inline std::mutex mutex_;
    static inline QStringList* sink_ = nullptr;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

}  // namespace detector_test
