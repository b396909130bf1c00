// A project holding every catalogued component, each with its operator twin where it has one, is saved, opened in a
// fresh model and saved again: the two files hold the same bytes but for the project's identity, which every save
// from the editor draws anew.
#include "tests/host/file/file_fixture.h"
#include "tests/support/catalogue.h"

#include "platform/window/post.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tv {
namespace {

// The one attribute that differs between two saves of the same content.
QByteArray WithoutProjectIdentity(QByteArray bytes) {
    static const QRegularExpression guid(QStringLiteral("ProjectGUID=\"[^\"]*\""));
    return QString::fromUtf8(bytes).replace(guid, QStringLiteral("ProjectGUID=\"\"")).toUtf8();
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class EveryComponentProject : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        previousFolder_ = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        FileTest::TearDown();
        QDir::setCurrent(previousFolder_);
    }
    QString previousFolder_;
};

TEST_F(EveryComponentProject, IsSavedOpenedAndSavedAgainWithTheSameContent) {
    const auto& catalogue = rig::Catalogue();
    ASSERT_FALSE(catalogue.empty());
    // A page for each twenty components, laid out in a grid, so that pages and places are part of the content.
    constexpr int kPerPage = 20;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const int page = static_cast<int>(i / kPerPage);
        if (page >= static_cast<int>(model.Pages().size()))
            pages->CreatePageFrame(QStringLiteral("Страница %1").arg(page + 1));
        const int slot = static_cast<int>(i % kPerPage);
        const Dropped dropped = Drop(catalogue[i].progId.toUtf8().constData(), page, catalogue[i].inOperate,
                                     20 + 220 * (slot % 5), 20 + 160 * (slot / 5));
        EXPECT_GE(dropped.scheme, 0) << catalogue[i].progId.toStdString();
    }
    DeliverPostedMessages();

    const QString first = PathOf(QStringLiteral("first.tpx"));
    ASSERT_TRUE(Save(first));
    const LoadOutcome outcome = Open(first);
    ASSERT_TRUE(outcome.loaded);
    for (const ProjectMessage& m : outcome.messages)
        ADD_FAILURE() << "opening: " << m.text.toStdString();
    ASSERT_EQ(loaded.ComponentCount(), model.ComponentCount());

    const QString second = PathOf(QStringLiteral("second.tpx"));
    ProjectMessages messages;
    ASSERT_TRUE(SaveProject(loaded, *loadedPages, second, {}, messages));
    EXPECT_TRUE(messages.empty());

    const QByteArray before = WithoutProjectIdentity(Read(first));
    const QByteArray after = WithoutProjectIdentity(Read(second));
    ASSERT_FALSE(before.isEmpty());
    if (before != after) {
        // Name the first line that differs rather than printing two whole projects.
        const QList<QByteArray> a = before.split('\n'), b = after.split('\n');
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QByteArray x = a.value(i), y = b.value(i);
            if (x == y) continue;
            ADD_FAILURE() << "line " << i + 1 << " differs:\n  first:  " << x.left(400).toStdString()
                          << "\n  second: " << y.left(400).toStdString();
            break;
        }
    }
}

}  // namespace
}  // namespace tv
