// The configurator on the rig over sensor data files in the configuration folder: the editable fields of the chosen
// structure as pins, values of each type written into the file on an integer 1, another sensor's file left alone,
// and files that cannot be taken.
#include "platform/files/cp1251.h"
#include "platform/files/settings.h"
#include "tests/support/rig.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fields of structure 5 (and one of structure 7): id, number, index, type, size, offset, editable, name.
constexpr char kDescription[] =
    "# a test sensor\n"
    "5 0 0 3 4 0 1 Порог\n"
    "5 0 1 1 8 4 1 Имя\n"
    "5 0 2 6 4 12 1 Коэффициент\n"
    "5 0 3 3 4 16 0 Скрытое\n"
    "7 0 0 3 4 0 1 Другое\n";

class ConfiguratorTest : public ::testing::Test {
protected:
    ConfiguratorTest() : folder_(tv::UserConfigFolder() + QStringLiteral("/Config/JOV7xxx")) {
        QDir(folder_).removeRecursively();
        QDir().mkpath(folder_);
        Write(u"sensor_0x12.dat"_qs, QByteArray(20, '\0'));
        Write(u"sensor_0x12.dscr"_qs, kDescription);
        Write(u"sensor_0x123.dat"_qs, QByteArray(20, '\0'));
        Write(u"sensor_0x123.dscr"_qs, kDescription);
    }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(folder_ + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& name) {
        QFile file(folder_ + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    template <class T>
    static T At(const QByteArray& bytes, int offset) {
        T v{};
        std::memcpy(&v, bytes.constData() + offset, sizeof(T));
        return v;
    }
    rig::Instance& Configurator(const QString& serial) {
        rig::Instance& c = rig_.Make(u"JOV.7xxxConfigurator.1");
        c.Set(u"StuctType", 5);
        c.Set(u"SerialNumber", serial);
        return c;
    }

    rig::Rig rig_;
    QString folder_;
};

TEST_F(ConfiguratorTest, TheEditableFieldsBecomePinsAndASaveWritesTheirValues) {
    rig::Instance& c = Configurator(u"12"_qs);
    std::vector<std::int32_t> numbers;
    for (const rig::PublishedPin& p : c.Pins())
        if (p.number >= 3) numbers.push_back(p.number);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(c.Get(u"Height")->ToInt32(), 84);
    c.Send(3, 70000.7f);
    c.SendText(4, u"абвгдежзийк"_qs);
    c.Send(4, 3.0f);  // a float is no value for a text field
    c.Send(5, 2.5f);
    c.Send(1, 1.0f);  // a float 1 does not save
    EXPECT_EQ(Read(u"sensor_0x12.dat"_qs), QByteArray(20, '\0'));
    c.SendInt(1, 1);
    const QByteArray data = Read(u"sensor_0x12.dat"_qs);
    ASSERT_EQ(data.size(), 20);
    EXPECT_EQ(At<std::int32_t>(data, 0), 70000);
    EXPECT_EQ(tv::DecodeCp1251(data.mid(4, 8)), u"абвгдежз"_qs);
    EXPECT_EQ(At<float>(data, 12), 2.5f);
    EXPECT_EQ(Read(u"sensor_0x123.dat"_qs), QByteArray(20, '\0'));  // 0x12 does not name 0x123
}

TEST_F(ConfiguratorTest, ASaveGoesOntoThePresentFile) {
    rig::Instance& c = Configurator(u"12"_qs);
    Write(u"sensor_0x12.dat"_qs, QByteArray(24, '\x7F'));  // changed on disk since the load
    c.Send(3, -3.9f);
    c.SendInt(1, 1);
    const QByteArray data = Read(u"sensor_0x12.dat"_qs);
    ASSERT_EQ(data.size(), 24);
    EXPECT_EQ(At<std::int32_t>(data, 0), -3);
    EXPECT_EQ(data.mid(4), QByteArray(20, '\x7F'));
}

// Each of a line's seven numbers must be an integer of its field's type, a sign allowed; a line with one
// that is not leaves no field.
TEST_F(ConfiguratorTest, ALineOfTheDescriptionIsReadAsWholeIntegers) {
    Write(u"lines_0x44.dat"_qs, QByteArray(20, '\0'));
    Write(u"lines_0x44.dscr"_qs,
          "5 0 0 3 4 +0 1 Со знаком\n"
          "5 0 2 3 4 4.0 1 Дробное смещение\n"
          "5 0 3 3 4 8x 1 Смещение с хвостом\n"
          "5 -1 4 3 4 12 1 Отрицательный номер\n"
          "5 0 5 3 99999999999 12 1 Огромный размер\n"
          "5 0 1 3 4 16 1 Последнее\n");
    rig::Instance& c = Configurator(u"44"_qs);
    std::vector<QString> names;
    for (const rig::PublishedPin& p : c.Pins())
        if (p.number >= 3) names.push_back(p.shortName);
    EXPECT_EQ(names, (std::vector<QString>{u"Со знаком"_qs, u"Последнее"_qs}));
}

TEST_F(ConfiguratorTest, FilesThatCannotBeTakenLeaveOnlyTheSavePin) {
    Write(u"big_0xab.dat"_qs, QByteArray(65536, '\0'));
    Write(u"big_0xab.dscr"_qs, kDescription);
    rig::Instance& c = Configurator(u"ab"_qs);
    EXPECT_EQ(c.Get(u"Height")->ToInt32(), 40);
    c.SendInt(1, 1);
    EXPECT_EQ(Read(u"big_0xab.dat"_qs).size(), 65536);
    rig::Instance& none = Configurator(u"fe"_qs);
    EXPECT_EQ(none.Get(u"Height")->ToInt32(), 40);
}

}  // namespace
