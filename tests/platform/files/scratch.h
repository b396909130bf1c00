// Files with exact bytes in a temporary folder, for the file tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tv::testing {

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary folder that is also the current folder while the test runs.
class InScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        ASSERT_TRUE(QDir::setCurrent(scratch_.path()));
        base_ = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString At(const QString& relative) const { return base_ + u'/' + relative; }

    QString previous_ = QDir::currentPath();
    QTemporaryDir scratch_;
    QString base_;
};

}  // namespace tv::testing
