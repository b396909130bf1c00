// The system folder's files behind the palette: the ignore list and the catalogue, with the messages of a missing
// or broken file and of unregistered components.
#include "host/project/catalogue.h"
#include "tests/host/project/fake_component.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tv {
namespace {

TEST(IgnoreListTest, TakesFourBracketedFieldsOfEveryEntry) {
    const struct {
        const char* content;
        std::vector<const char*> progIds;
    } cases[] = {
        {"<begin><1><Сумма><JOV.Sum.1><x><end><begin><2><Конст><JOV.Const.1><y><end>", {"JOV.Sum.1", "JOV.Const.1"}},
        // Line breaks between entries and between fields are not part of any field.
        {"<begin>\n<1>\n<Сумма>\n<JOV.Sum.1>\n<x>\n<end>\n<begin><2><a><JOV.Const.1><y><end>",
         {"JOV.Sum.1", "JOV.Const.1"}},
        // An entry without a first text is dropped; fields after the fourth are ignored.
        {"<begin><1><><JOV.Sum.1><x><end><begin><2><a><JOV.Const.1><y><JOV.Extra.1><end>", {"JOV.Const.1"}},
        {"", {}},
        {"no entries at all", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::vector<IgnoreEntry> entries = ParseIgnoreList(QString::fromUtf8(c.content));
        ASSERT_EQ(entries.size(), c.progIds.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i].progId, QString::fromUtf8(c.progIds[i]));
    }
    const std::vector<IgnoreEntry> one = ParseIgnoreList(QStringLiteral("<begin><17><Сумма><JOV.Sum.1><третий><end>"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].number, 17);
    EXPECT_EQ(one[0].first, QStringLiteral("Сумма"));
    EXPECT_EQ(one[0].third, QStringLiteral("третий"));

    QString many;
    for (int i = 0; i < kMostIgnoreEntries + 5; ++i)
        many += QStringLiteral("<begin><%1><a><P.%1><b><end>").arg(i);
    EXPECT_EQ(ParseIgnoreList(many).size(), static_cast<std::size_t>(kMostIgnoreEntries));
}

class CatalogueFolderTest : public ::testing::Test {
protected:
    QString Folder() const { return dir.path() + u'/'; }
    void Write(const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
    tvtest::RecordingQuestions questions;
};

TEST_F(CatalogueFolderTest, MissingOrBrokenFilesAreSaidAndUnregisteredComponentsNamed) {
    EXPECT_TRUE(ReadIgnoreFile(Folder(), 0).isEmpty());
    ASSERT_EQ(questions.messages.size(), 1u);
    EXPECT_EQ(questions.messages[0],
              dir.filePath(QStringLiteral("_IgnoreInfo.inf")) + QStringLiteral(": Файл не найден"));

    // The final line break is not part of the content, so a last field stays whole.
    Write("_IgnoreInfo.inf", "<begin><1><Сумма><JOV.Sum.1><x><end>\n");
    EXPECT_EQ(ReadIgnoreFile(Folder(), 0), QStringList{"JOV.Sum.1"});

    // No catalogue: an empty palette and no message.
    questions.messages.clear();
    std::vector<QString> notices;
    const auto notice = [&notices](const QString& text) { notices.push_back(text); };
    const auto registered = [](const QString& progId) -> std::optional<QUuid> {
        if (progId == QLatin1String("JOV.Sum.1")) return QUuid::createUuid();
        return std::nullopt;
    };
    std::optional<Catalogue> absent = LoadCatalogue(Folder(), 0, notice, registered);
    ASSERT_TRUE(absent.has_value());
    EXPECT_TRUE(absent->palette.empty());
    EXPECT_TRUE(questions.messages.empty());

    Write("_LibInfo.xml",
          "<Library><Page root=\"Вычисления\" icon=\"3\">"
          "<Component name=\"Сумма\" ProgID=\"JOV.Sum.1\"/>"
          "<Component name=\"Нет\" ProgID=\"JOV.Missing.1\"/></Page></Library>");
    std::optional<Catalogue> read = LoadCatalogue(Folder(), 0, notice, registered);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->palette.size(), 1u);
    EXPECT_EQ(notices, std::vector<QString>{"Внимание. Компонент не зарегистрирован: JOV.Missing.1"});

    Write("_LibInfo.xml", "<Library><Page root=");
    EXPECT_FALSE(LoadCatalogue(Folder(), 0, notice, registered).has_value());
    EXPECT_EQ(questions.messages, std::vector<QString>{"Ошибка открытия библиотеки компонентов. Ошибка открытия XML"});
}

}  // namespace
}  // namespace tv
