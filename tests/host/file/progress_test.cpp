// What a load and a save tell the status progress: the steps' labels, the ranges and the positions as components
// and links come.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

struct Recorder final : ProjectProgress {
    void Begin(const QString& label) override { steps << QStringLiteral("begin ") + label; }
    void SetRange(int maximum) override { steps << QStringLiteral("range %1").arg(maximum); }
    void SetPosition(int position) override { steps << QStringLiteral("at %1").arg(position); }
    void SetLabel(const QString& label) override { steps << QStringLiteral("label ") + label; }
    void End(bool completed) override { steps << (completed ? QStringLiteral("end") : QStringLiteral("failed")); }
    QStringList steps;
};

class ProgressTest : public FileTest {};

TEST_F(ProgressTest, LoadCountsSchemeComponentsThenLinksAndSaveShowsItsLabel) {
    // Three blocks on the first page, a component with both instances on the second, two links.
    pages->CreatePageFrame(QStringLiteral("Схема"));
    pages->CreatePageFrame(QStringLiteral("Экран"));
    const Dropped a = Drop("JOV.Const.1", 0);
    const Dropped b = Drop("JOV.Const.1", 0);
    const Dropped sum = Drop("JOV.Sum.1", 0);
    const Dropped table = Drop("JOV.TableCtrl.1", 1, true);
    Link(a.scheme, 1, sum.scheme, 1);
    Link(b.scheme, 1, sum.scheme, 2);
    (void)table;

    Recorder saving;
    SaveSettings settings;
    settings.progress = &saving;
    const QString path = PathOf(QStringLiteral("progress.tpx"));
    ASSERT_TRUE(SaveProject(model, *pages, path, settings, saveMessages));
    EXPECT_EQ(saving.steps, (QStringList{"begin Загрузка компонентов", "end"}));

    Recorder loading;
    LoadOptions options;
    options.progress = &loading;
    ASSERT_TRUE(LoadProject(loaded, *loadedPages, path, options).loaded);
    // The position follows the scheme instances; the operator instance of the second page counts without a step.
    EXPECT_EQ(loading.steps, (QStringList{"begin Загрузка компонентов", "range 5", "at 1", "at 2", "at 3", "at 5",
                                          "range 2", "label Загрузка соединений", "at 1", "at 2", "end"}));

    // A file that is not a project ends the busy indicator without the status text.
    Recorder failing;
    options.progress = &failing;
    const QString foreign = PathOf(QStringLiteral("foreign.tpx"));
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    file.close();
    EXPECT_FALSE(LoadProject(loaded, *loadedPages, foreign, options).loaded);
    EXPECT_EQ(failing.steps, (QStringList{"begin Загрузка компонентов", "failed"}));
}

}  // namespace
}  // namespace tv
