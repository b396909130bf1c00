// Damaged project files opened by the program's loader with real components on pages without widgets: a project of
// two pages with links, twins and a configuration, and one project for each catalogued component. A damaged file
// may be refused or loaded in part, but a refusal leaves nothing behind, a loaded project holds only links between
// its own records, and saving it again gives a file that reads back.
#include "tests/files/mutation.h"
#include "tests/files/project_maker.h"

#include "host/file/project_loader.h"
#include "platform/window/clock.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace files {
namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProjectRounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "talvane-files-test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);  // kept: the component libraries stay loaded to the end
        }
        tv::Clock::SetManual(true);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tv::Questions::Install(&questions);
    }
    void TearDown() override {
        tv::DeliverPostedMessages();
        tv::Questions::Install(nullptr);
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    Sample Saved(ProjectMaker& maker, std::string name) {
        const QString path = Path("sample.tpx");
        EXPECT_TRUE(maker.Save(path)) << name;
        return {std::move(name), ReadBytes(path)};
    }

    // Loads one damaged copy as the program opens a file, then saves what was loaded.
    std::optional<std::string> Open(const QByteArray& bytes) {
        const QString path = Path("case.tpx");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return "the case could not be written";
        file.close();

        ProjectMaker maker;
        tv::LoadOptions options;
        options.loadConfiguration = [&](tv::XmlNode element) {
            maker.Configuration().LoadFromXml(element, maker.Model());
        };
        const tv::LoadOutcome outcome = tv::LoadProject(maker.Model(), maker.Pages(), path, options);
        tv::DeliverPostedMessages();
        tv::CCommon& model = maker.Model();
        if (!outcome.loaded) {
            if (outcome.status == tv::ReadStatus::Ok) return "a readable file was not loaded";
            if (model.ComponentCount() != 0 || !model.Pages().empty()) return "a refused file left records behind";
            return std::nullopt;
        }
        for (int i = 0; i < model.LinkCount(); ++i) {
            const tv::ConnLinkRecord& link = model.Link(i);
            if (!model.IsComponentIndex(link.FirstIndex()) || !model.IsComponentIndex(link.SecondIndex()))
                return "link " + std::to_string(i) + " joins records that do not exist";
        }
        // Starting the project writes the configuration's values into the bound properties.
        maker.Configuration().ApplyAll(model);
        tv::DeliverPostedMessages();
        const QString again = Path("again.tpx");
        if (!maker.Save(again)) return "the loaded project could not be saved";
        if (tv::ReadProjectFile(again).status != tv::ReadStatus::Ok) return "the project saved again does not read";
        return std::nullopt;
    }

    QTemporaryDir dir;
    tv::UnattendedQuestions questions;
};

TEST_F(ProjectRounds, DamagedProjectOfTwoPages) {
    ProjectMaker maker;
    const int main = maker.AddPage(QStringLiteral("Главная"));
    const int bench = maker.AddPage(QStringLiteral("Стенд"));
    ASSERT_GE(bench, 0);
    const int constant = maker.Drop(QStringLiteral("JOV.Const.1"), main, {40, 40});
    const int sum = maker.Drop(QStringLiteral("JOV.Sum.1"), main, {200, 40});
    const int thermometer = maker.Drop(QStringLiteral("JOV.TermometrCtrl.1"), main, {200, 160});
    ASSERT_GE(constant, 0);
    ASSERT_GE(sum, 0);
    ASSERT_GE(thermometer, 0);
    ASSERT_TRUE(maker.Link(constant, 1, sum, 1));
    maker.Link(sum, 3, thermometer, 1);
    for (const char* progId : {"JOV.HorSliderCtrl.1", "JOV.DetArray.1", "JOV.TableCtrl.1", "JOV.LabelText.1",
                               "JOV.Graph.1", "JOV.Calc.1", "JOV.GroupBoxCtrl.1", "JOV.ListBox.1"})
        EXPECT_GE(maker.Drop(QString::fromLatin1(progId), bench, {60, 60}), 0) << progId;
    tv::ConfigParameter parameter;
    parameter.name = QStringLiteral("Уставка");
    parameter.value = QStringLiteral("4.5");
    tv::ConfigBinding binding;
    tv::ProjectConfiguration::ChooseComponent(maker.Model(), binding, constant);
    binding.property = QStringLiteral("Value");
    parameter.bindings.push_back(binding);
    maker.Configuration().tabs.push_back({QStringLiteral("Настройки"), {parameter}});
    const std::vector<Sample> samples{Saved(maker, "two pages")};
    maker.Close();

    ExpectNoFailures(RunRound("project", samples,
                              [&](const Sample&, const QByteArray& bytes, std::mt19937_64&) { return Open(bytes); }));
}

// Every catalogued component alone in a project, so that the round reaches each one's stored properties; new
// libraries join by themselves.
TEST_F(ProjectRounds, DamagedProjectOfEachComponent) {
    std::vector<Sample> samples;
    {
        ProjectMaker maker;
        for (const tv::PaletteEntry& entry : maker.Catalogue().palette) {
            const int page = maker.AddPage(QStringLiteral("Страница"));
            EXPECT_GE(maker.Drop(entry.progId, page), 0) << entry.progId.toStdString();
            samples.push_back(Saved(maker, entry.progId.toStdString()));
            maker.Close();
        }
    }
    ASSERT_FALSE(samples.empty());

    ExpectNoFailures(RunRound("component", samples,
                              [&](const Sample&, const QByteArray& bytes, std::mt19937_64&) { return Open(bytes); }));
}

}  // namespace
}  // namespace files
