// The folder and the file selector: when their dialogs open, what a choice or a cancel sends, the second input, the
// start of the dialog at the stored path made full, and the path through a saved project.
#include "platform/window/questions.h"
#include "tests/support/rig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <deque>

namespace services_test {
namespace {

// Answers folder and file questions from a list (cancelled once it runs dry) and keeps what each was asked.
class PathAnswers final : public tv::UnattendedQuestions {
public:
    PathAnswers() { tv::Questions::Install(this); }
    ~PathAnswers() override { tv::Questions::Install(nullptr); }
    PathAnswers(const PathAnswers&) = delete;
    PathAnswers& operator=(const PathAnswers&) = delete;

    std::optional<QString> ChooseFolder(tv::WindowHandle, const QString& title, const QString& start) override {
        titles.push_back(title);
        starts.push_back(start);
        return Next();
    }
    std::optional<QString> OpenFile(tv::WindowHandle owner, const tv::FileQuestion& question) override {
        owners.push_back(owner);
        starts.push_back(question.fileName);
        filters.push_back(question.filter);
        return Next();
    }

    std::deque<std::optional<QString>> answers;
    QStringList titles, starts, filters;
    std::vector<tv::WindowHandle> owners;

private:
    std::optional<QString> Next() {
        if (answers.empty()) return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The parent of the current folder, followed by `name`: where a stored "..\name" leads.
QString BesideCurrentFolder(const QString& name) {
    QDir up = QDir::current();
    up.cdUp();
    return QDir::cleanPath(up.absolutePath()) + u'/' + name;
}

class SelectorsTest : public ::testing::Test {
protected:
    static QString LastText(rig::Instance& c) {
        const rig::Sent* last = c.Last(2);
        if (last == nullptr || last->route != rig::Sent::Route::Typed || last->typed->Text() == nullptr) return {};
        EXPECT_EQ(last->label, c.Get(u"sHelpString")->ToText().value_or(QString()));
        return *last->typed->Text();
    }
    rig::Rig rig_;
    PathAnswers answers_;  // after the rig, whose unattended questions it replaces
};

TEST_F(SelectorsTest, PinsOfBothSelectors) {
    for (const auto& [progId, name, send] : {std::tuple{u"JOV.FolderSelector.1", u"Путь", u"Отправить имя директории"},
                                             std::tuple{u"JOV.FileSelector.1", u"Файл", u"Отправить имя файла"}}) {
        rig::Instance& c = rig_.Make(QStringView(progId));
        const std::vector<rig::PublishedPin>& pins = c.Pins();
        ASSERT_EQ(pins.size(), 4u);
        EXPECT_EQ(pins[0].type, jov::PinType::IN_BOOL);
        EXPECT_FLOAT_EQ(pins[0].y, 1.0f / 3);
        EXPECT_EQ(pins[1].type, jov::PinType::OUT_STRING);
        EXPECT_EQ(pins[1].shortName, QStringView(name));
        EXPECT_EQ(pins[2].shortName, u"Синхро"_qs);
        EXPECT_EQ(pins[2].description, QStringView(send));
        EXPECT_FLOAT_EQ(pins[2].y, 2.0f / 3);
        EXPECT_EQ(pins[3].type, jov::PinType::IN_MANAGE);
    }
}

// A pulse opens the dialog only as exactly 1 and only while running; the settings command opens it at any time.
TEST_F(SelectorsTest, TheDialogOpensOnAPulseOfOneWhileRunningOrOnTheSettingsCommand) {
    rig::Instance& folder = rig_.Make(u"JOV.FolderSelector.1");
    rig::Instance& file = rig_.Make(u"JOV.FileSelector.1");
    for (rig::Instance* c : {&folder, &file})
        c->SendInt(1, 1);
    EXPECT_TRUE(answers_.starts.isEmpty());
    folder.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    file.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(answers_.starts.size(), 2);
    rig_.Run(true);
    for (rig::Instance* c : {&folder, &file}) {
        c->SendInt(1, 2);
        c->SendInt(1, 0);
    }
    EXPECT_EQ(answers_.starts.size(), 2);
    for (rig::Instance* c : {&folder, &file})
        c->SendInt(1, 1);
    EXPECT_EQ(answers_.starts.size(), 4);
    EXPECT_EQ(answers_.titles.value(0), u"Выбор директории..."_qs);
    EXPECT_EQ(answers_.filters.value(0), u"Файл (*)"_qs);
    EXPECT_EQ(answers_.owners.at(0), file.Scheme().Handle());
}

// A latched button left on answers the start's request for its value from both its instances: the dialog opens once
// for each start, and again only when a pulse begins anew.
TEST_F(SelectorsTest, ALatchedButtonLeftOnOpensTheDialogOncePerStart) {
    rig::Instance& button = rig_.Make(u"JOV.Push.1", true);
    rig::Instance& file = rig_.Make(u"JOV.FileSelector.1");
    rig_.Connect(button, 1, file, 1);
    // Both instances on, as a switch of the views hands the state to the twin.
    ASSERT_TRUE(tv::Succeeded(button.Set(u"status", tv::VBool(true))));
    ASSERT_TRUE(tv::Succeeded(button.Scheme().PutProperty(2, tv::Variant(tv::VBool(true)))));
    for (int start = 1; start <= 2; ++start) {
        rig_.Run(true);
        EXPECT_EQ(answers_.starts.size(), start);
        rig_.Run(false);
    }
    rig_.Run(true);
    file.SendInt(1, 1);
    EXPECT_EQ(answers_.starts.size(), 3) << "a 1 after a 1 begins nothing";
    file.SendInt(1, 0);
    file.SendInt(1, 1);
    EXPECT_EQ(answers_.starts.size(), 4);
}

TEST_F(SelectorsTest, AChosenFolderEndsInASeparatorAndACancelSendsTheStartFolder) {
    rig::Instance& c = rig_.Make(u"JOV.FolderSelector.1");
    // A new selector starts at the drive root of stored projects, which is the root here.
    EXPECT_EQ(c.Get(u"FolderName")->ToText(), u"C:\\"_qs);
    const QString chosen = QStringLiteral("/data/Отчёты \"за\" год");
    answers_.answers = {chosen, chosen + u'/', std::nullopt};
    c.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(answers_.starts.value(0), u"/"_qs);
    EXPECT_EQ(LastText(c), chosen + u'/');
    EXPECT_EQ(c.Get(u"FolderName")->ToText(), chosen + u'/');
    c.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(LastText(c), chosen + u'/');

    c.Set(u"FolderName", u"..\\Logs"_qs);
    EXPECT_EQ(c.SentOn(2).size(), 2u);  // putting the path sends nothing
    c.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(answers_.starts.value(2), BesideCurrentFolder(u"Logs"_qs));
    ASSERT_EQ(c.SentOn(2).size(), 3u);
    EXPECT_EQ(LastText(c), BesideCurrentFolder(u"Logs"_qs));
    EXPECT_EQ(c.Get(u"FolderName")->ToText(), BesideCurrentFolder(u"Logs"_qs));
}

TEST_F(SelectorsTest, AChosenFileIsSentAndACancelKeepsThePathAndSendsNothing) {
    rig::Instance& c = rig_.Make(u"JOV.FileSelector.1");
    EXPECT_EQ(c.Get(u"FileName")->ToText(), QString());
    c.Set(u"FileName", u"..\\Logs\\day 1.txt"_qs);
    answers_.answers = {std::nullopt, u"/data/it's \"one\".csv"_qs};
    c.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(answers_.starts.value(0), BesideCurrentFolder(u"Logs/day 1.txt"_qs));
    EXPECT_TRUE(c.SentOn(2).empty());
    EXPECT_EQ(c.Get(u"FileName")->ToText(), u"..\\Logs\\day 1.txt"_qs);
    c.Scheme().SendMessage(jov::message::kOpenSettings, 0, 0);
    EXPECT_EQ(LastText(c), u"/data/it's \"one\".csv"_qs);
    EXPECT_EQ(c.Get(u"FileName")->ToText(), u"/data/it's \"one\".csv"_qs);
}

TEST_F(SelectorsTest, TheSecondInputSendsTheStoredPathForAnyValue) {
    for (const auto& [progId, property] :
         {std::pair{u"JOV.FolderSelector.1", u"FolderName"}, std::pair{u"JOV.FileSelector.1", u"FileName"}}) {
        rig::Instance& c = rig_.Make(QStringView(progId));
        c.Set(QStringView(property), u"отчёт 1"_qs);
        c.SendInt(3, 0);
        c.Send(3, 2.5f);
        ASSERT_EQ(c.SentOn(2).size(), 2u);
        EXPECT_EQ(LastText(c), u"отчёт 1"_qs);
        EXPECT_TRUE(answers_.starts.isEmpty());
    }
}

TEST_F(SelectorsTest, ThePathSurvivesAProject) {
    const QString path = QStringLiteral("/mnt/а б/\"кавычки\" & 'апострофы'/");
    rig::Instance& folder = rig_.Make(u"JOV.FolderSelector.1");
    folder.Set(u"FolderName", path);
    rig::Instance& file = rig_.Make(u"JOV.FileSelector.1");
    file.Set(u"FileName", path + u"x.txt"_qs);
    EXPECT_EQ(rig_.SaveAndOpen(folder).Get(u"FolderName")->ToText(), path);
    EXPECT_EQ(rig_.SaveAndOpen(file).Get(u"FileName")->ToText(), path + u"x.txt"_qs);
}

}  // namespace
}  // namespace services_test
