// The bearing component in a rig: its pins, the sum of its pairs' fields while running, its reset, its settings
// sheet with both pages, and what a project keeps of it, the settings without properties included.
#include "platform/automation/library.h"
#include "platform/automation/prop_exchange.h"
#include "platform/automation/registry.h"
#include "platform/window/post.h"
#include "platform/window/questions.h"
#include "tests/support/dialogs.h"
#include "tests/support/rig.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr auto kProgId = u"JOV.PelingCtrl.1";
enum Pin { kCorrelation = 1, kReset, kSettings, kField };
constexpr int kCells = 65536;

const QString kTwoPairs =
    QStringLiteral("Взаимная пара №1:\tДатчик 1\tДатчик 2\t\nВзаимная пара №2:\tДатчик 3\tДатчик 4\t\n");

// Answers menus with one item and keeps what they offered, and counts messages.
class Answers final : public tv::UnattendedQuestions {
public:
    explicit Answers(int menuAnswer) : menuAnswer_(menuAnswer) { tv::Questions::Install(this); }
    ~Answers() override { tv::Questions::Install(nullptr); }
    int PopupMenu(tv::WindowHandle, const std::vector<tv::MenuItem>& items, int, int) override {
        offered = items;
        return menuAnswer_;
    }
    tv::Answer Message(tv::WindowHandle, const QString& text, const QString&, tv::Buttons, tv::Icon) override {
        messages.push_back(text);
        return tv::Answer::Ok;
    }
    std::vector<tv::MenuItem> offered;
    QStringList messages;

private:
    int menuAnswer_;
};

QTableView* Table(QDialog& d, const char* name) {
    auto* view = d.findChild<QTableView*>(QString::fromLatin1(name));
    EXPECT_NE(view, nullptr) << name;
    return view;
}
QString Text(QTableView* view, int row, int col) {
    return view->model()->index(row, col).data().toString();
}
QPoint Centre(QTableView* view, int row, int col) {
    return view->visualRect(view->model()->index(row, col)).center();
}
QLineEdit* Field(QDialog& d, const char* name) {
    auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(edit, nullptr) << name;
    return edit;
}
// The cell editor that is open: closed ones are hidden until they go.
QLineEdit* OpenEditor(QTableView* view) {
    for (QLineEdit* edit : view->findChildren<QLineEdit*>())
        if (edit->isVisible()) return edit;
    return nullptr;
}
void Shoot(QDialog& d, const char* name) {
    if (const char* folder = std::getenv("PELING_SHOTS"))
        d.grab().save(QStringLiteral("%1/%2.png").arg(QString::fromUtf8(folder), QString::fromLatin1(name)));
}

class PelingTest : public ::testing::Test {
protected:
    rig::Instance& Make() {
        rig::Instance& r = rig_.Make(kProgId);
        EXPECT_TRUE(tv::Succeeded(r.Set(u"SensorPairs", kTwoPairs)));
        return r;
    }
    std::vector<float> LastField(rig::Instance& r) {
        const rig::Sent* sent = r.Last(kField);
        return sent != nullptr ? sent->Floats() : std::vector<float>{};
    }
    // Opens the sheet by the host's edit command, lets `act` work on it and closes it with `button`.
    void WithSheet(rig::Instance& r, const std::function<void(QDialog&)>& act, const QString& button = u"OK"_qs) {
        bool opened = false;
        rig::OnNextDialog([&](QDialog& d) {
            opened = true;
            d.show();
            act(d);
            if (d.isVisible())
                if (QAbstractButton* b = rig::ButtonText(d, button)) b->click();
        });
        tv::PostMessage(r.Scheme().Handle(), jov::message::kOpenSettings, 0, 0);
        rig_.Wait(0);
        EXPECT_TRUE(opened);
    }
    rig::Rig rig_;
};

TEST_F(PelingTest, PinsAsPublished) {
    rig::Instance& r = rig_.Make(kProgId);
    const std::vector<rig::PublishedPin>& pins = r.Pins();
    ASSERT_EQ(pins.size(), 5u);
    const char* names[] = {"Corr_i", "Сброс", "Настройки", "F(X,Y)"};
    const jov::PinType types[] = {jov::PinType::IN_PARRAY, jov::PinType::IN_BOOL, jov::PinType::IN_BOOL,
                                  jov::PinType::OUT_PARRAY};
    const std::int32_t kinds[] = {101, 0, 0, 101};
    const char* descriptions[] = {
        "    Массив входных значений корреляционной функции", "    Обнулить массив выходной функции F(x,y)",
        "    Настройка координат расположения датчиков", "    Двумерный массив выходных значений"};
    const float ys[] = {0.25f, 0.5f, 0.75f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pins[i].number, i + 1);
        EXPECT_EQ(pins[i].shortName, QString::fromUtf8(names[i])) << i;
        EXPECT_EQ(pins[i].description, QString::fromUtf8(descriptions[i])) << i;
        EXPECT_EQ(pins[i].side, i < 3 ? jov::PinSide::Left : jov::PinSide::Right) << i;
        EXPECT_EQ(pins[i].type, types[i]) << i;
        EXPECT_EQ(pins[i].kind, kinds[i]) << i;
        EXPECT_EQ(pins[i].x, i < 3 ? 0.0f : 1.0f) << i;
        EXPECT_EQ(pins[i].y, ys[i]) << i;
        EXPECT_EQ(pins[i].flagA, i == 0 || i == 3) << i;
        EXPECT_EQ(pins[i].flagB, i == 3) << i;
    }
    EXPECT_EQ(pins[4].type, jov::PinType::IN_MANAGE);
    EXPECT_EQ(pins[4].number, 5);
    EXPECT_TRUE(r.Get(u"SensorPairs")->ToText().value_or(QString()).isEmpty());
}

// The library names its class and says that it has a scheme instance and no operator appearance.
TEST_F(PelingTest, GetCompInfoWritesEveryFlag) {
    rig_.Make(kProgId);
    const auto classId = tv::classes::ClassIdFromProgId(QString::fromUtf16(kProgId));
    ASSERT_TRUE(classId.has_value());
    const auto registration = tv::classes::Find(*classId);
    ASSERT_TRUE(registration.has_value());
    QString error;
    tv::Library* library = tv::Library::Open(registration->library, &error);
    ASSERT_NE(library, nullptr) << qPrintable(error);
    auto getCompInfo = reinterpret_cast<tv::exports::GetCompInfoFn>(library->Symbol(tv::exports::kGetCompInfo));
    ASSERT_NE(getCompInfo, nullptr);
    QString progId, name;
    std::int32_t scheme = -1, operatorView = -1;
    ASSERT_EQ(getCompInfo(&progId, &name, &scheme, &operatorView), 0);
    EXPECT_EQ(progId, QString::fromUtf16(kProgId));
    EXPECT_EQ(name, u"Пеленг"_qs);
    EXPECT_EQ(scheme, 1);
    EXPECT_EQ(operatorView, 0);
}

// Each function fills its pair's field and the sum of all goes out; labels that name no pair, and arrays while
// stopped, send nothing.
TEST_F(PelingTest, FunctionsWhileRunningSendTheSumOfThePairs) {
    rig::Instance& r = Make();
    r.SendFloats(kCorrelation, std::vector<float>(100, 1.0f), u"Corr_2"_qs);
    EXPECT_TRUE(r.SentOn(kField).empty()) << "stopped";
    rig_.Run(true);
    r.SendFloats(kCorrelation, std::vector<float>(100, 1.0f), u"Corr_2"_qs);
    ASSERT_EQ(r.SentOn(kField).size(), 1u);
    const rig::Sent& sent = *r.Last(kField);
    EXPECT_EQ(sent.count, kCells);
    EXPECT_EQ(sent.label, u"XY"_qs);
    EXPECT_EQ(sent.kind, jov::kind::kInteger);
    std::vector<float> field = sent.Floats();
    ASSERT_EQ(field.size(), static_cast<std::size_t>(kCells));
    EXPECT_EQ(std::count(field.begin(), field.end(), 1.0f), kCells) << "the lags of sensors 3 and 4 stay inside";

    r.SendFloats(kCorrelation, std::vector<float>(100, 2.0f), u"1"_qs);  // a label without "_" is read whole
    field = LastField(r);
    EXPECT_EQ(std::count(field.begin(), field.end(), 3.0f), kCells);
    for (const QString& label : {u"Corr_3"_qs, u"Corr"_qs, u"x_0"_qs})
        r.SendFloats(kCorrelation, std::vector<float>(100, 5.0f), label);
    EXPECT_EQ(r.SentOn(kField).size(), 2u);
    rig_.Run(false);
}

// A reset clears every pair, sends the zero field and answers the source; the next function adds to nothing.
TEST_F(PelingTest, ResetClearsThePairsAndAnswersItsSource) {
    rig::Instance& r = Make();
    rig_.Run(true);
    r.SendFloats(kCorrelation, std::vector<float>(100, 1.0f), u"Corr_1"_qs);
    r.SendInt(kReset, 0);
    EXPECT_EQ(r.SentOn(kField).size(), 1u) << "only 1 resets";
    r.SendInt(kReset, 1);
    ASSERT_EQ(r.SentOn(kField).size(), 2u);
    std::vector<float> field = LastField(r);
    EXPECT_EQ(field.size(), static_cast<std::size_t>(kCells));
    EXPECT_EQ(std::count(field.begin(), field.end(), 0.0f), kCells);
    ASSERT_EQ(r.SentOn(kReset).size(), 1u);
    EXPECT_EQ(r.Last(kReset)->label, u"setStatus"_qs);
    EXPECT_EQ(r.Last(kReset)->AsInt(), 0);
    r.SendFloats(kCorrelation, std::vector<float>(100, 1.0f), u"Corr_2"_qs);
    field = LastField(r);
    EXPECT_EQ(field[128 * 256 + 128], 1.0f) << "pair 1 was cleared";
    rig_.Run(false);
}

// A row of fewer than three cells fails the write and keeps the pairs before it; the pair list is read back.
TEST_F(PelingTest, SensorPairsRefuseAShortRowAndKeepWhatCameBefore) {
    rig::Instance& r = rig_.Make(kProgId);
    EXPECT_FALSE(tv::Succeeded(r.Set(u"SensorPairs", u"A\tДатчик 1\tДатчик 2\t\nB\tДатчик 1\n"_qs)));
    EXPECT_EQ(r.Get(u"SensorPairs")->ToText().value_or(QString()), u"A\tДатчик 1\tДатчик 2\t\n"_qs);
    EXPECT_TRUE(tv::Succeeded(r.Set(u"SensorPairs", kTwoPairs + u"C\tДатчик 2\tДатчик 3\t"_qs)));
    EXPECT_EQ(r.Get(u"SensorPairs")->ToText().value_or(QString()), kTwoPairs)
        << "a last row without its newline is lost";
}

// The zone page: double clicks switch sensors and open the editor, shaded cells stay as they are, a typed key
// opens the current cell, Delete keeps the rows; Apply reads them back and keeps the sensor count.
TEST_F(PelingTest, TheZonePageEditsTheZoneAndItsSensors) {
    rig::Instance& r = Make();
    WithSheet(r, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"Пелингатор"_qs);
        QTableView* view = Table(d, "zoneTable");
        ASSERT_NE(view, nullptr);
        Shoot(d, "peling_zone");
        EXPECT_EQ(view->model()->rowCount(), 18);
        EXPECT_EQ(Text(view, 1, 0), u"Координаты зоны:"_qs);
        EXPECT_EQ(Text(view, 5, 2), u"10.0"_qs);
        EXPECT_EQ(Text(view, 6, 5), u"- "_qs);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 2, 5));
        EXPECT_EQ(Text(view, 2, 5), u"- "_qs) << "sensor 1 switched off";
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 2, 3));
        EXPECT_EQ(OpenEditor(view), nullptr) << "a shaded cell is not edited";
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 1, 5));
        EXPECT_EQ(OpenEditor(view), nullptr);

        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 1, 1));
        auto* edit = OpenEditor(view);
        ASSERT_NE(edit, nullptr);
        edit->setText(u"-20"_qs);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 3, 1));  // commits, makes 3, 1 current
        EXPECT_EQ(Text(view, 1, 1), u"-20"_qs);
        QTest::keyClick(view, Qt::Key_7);
        edit = OpenEditor(view);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), u"7"_qs);
        EXPECT_EQ(edit->cursorPosition(), 1);
        QTest::keyClick(edit, Qt::Key_5);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 7, 2));
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_EQ(view->model()->rowCount(), 18);
        EXPECT_EQ(Text(view, 7, 1), u"0.0"_qs);
    });
    const QString coordinates = r.Get(u"Coordinates")->ToText().value_or(QString());
    EXPECT_TRUE(
        coordinates.startsWith(u"-20.000000 0.000000 100.000000 100.000000\t10.000000 10.000000 0\t"
                               u"75.000000 90.000000 1\t"_qs))
        << coordinates.toStdString();
    EXPECT_EQ(coordinates.count(u'\t'), 4) << "the count is still 4";
}

// The pairs page: pairs added by the button, sensors named from the menu of the component's enabled sensors, the
// current pair removed alone, the first one too; a frequency out of range keeps the sheet open.
TEST_F(PelingTest, ThePairsPageBuildsThePairList) {
    rig::Instance& r = rig_.Make(kProgId);
    r.Set(u"Coordinates", u"0 0 100 100\t10 10 1\t90 90 0\t10 90 1\t90 10 1\t5 5 0\t6 6 1"_qs);
    Answers answers(1000 + 5);  // "Датчик 6"
    WithSheet(r, [&](QDialog& d) {
        d.findChild<QTabWidget*>()->setCurrentIndex(1);
        QTableView* view = Table(d, "pairTable");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Text(view, 0, 1), u"Датчик i"_qs);
        auto* add = d.findChild<QPushButton*>(u"addPair"_qs);
        for (int i = 0; i < 3; ++i)
            add->click();
        EXPECT_EQ(Text(view, 3, 0), u"Взаимная пара №3:"_qs);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 2, 2));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, Centre(view, 2, 2));
        EXPECT_EQ(Text(view, 2, 2), u"Датчик 6"_qs);
        std::vector<int> offered;
        for (const tv::MenuItem& item : answers.offered)
            offered.push_back(item.id);
        EXPECT_EQ(offered, (std::vector<int>{1000, 1002, 1003, 1005}));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 2, 1));
        EXPECT_EQ(OpenEditor(view), nullptr) << "this page edits no cell in place";

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 1, 1));
        d.findChild<QPushButton*>(u"removePair"_qs)->click();
        EXPECT_EQ(view->model()->rowCount(), 3) << "only the first pair went";
        EXPECT_EQ(Text(view, 1, 0), u"Взаимная пара №2:"_qs);
        Shoot(d, "peling_pairs");

        Field(d, "frequency")->setText(u"60000"_qs);
        rig::ButtonText(d, u"OK"_qs)->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(answers.messages.size(), 1);
        Field(d, "frequency")->setText(u"2000"_qs);
    });
    EXPECT_EQ(r.Get(u"SensorPairs")->ToText().value_or(QString()),
              u"Взаимная пара №2:\t\tДатчик 6\t\nВзаимная пара №3:\t\t\t\n"_qs);

    // The Delete key over the table removes the current pair; a pulse on pin 3 opens the sheet and is answered.
    rig_.Run(true);
    rig::OnNextDialog([](QDialog& d) {
        d.show();
        d.findChild<QTabWidget*>()->setCurrentIndex(1);
        QTableView* view = Table(d, "pairTable");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 2, 1));
        QTest::keyClick(view, Qt::Key_Delete);
        rig::ButtonText(d, u"OK"_qs)->click();
    });
    r.SendInt(kSettings, 1);
    rig_.Run(false);
    EXPECT_EQ(r.Get(u"SensorPairs")->ToText().value_or(QString()), u"Взаимная пара №2:\t\tДатчик 6\t\n"_qs);
    ASSERT_EQ(r.SentOn(kSettings).size(), 1u);
    EXPECT_EQ(r.Last(kSettings)->label, u"setStatus"_qs);
}

// The pairs page goes to the component when it was changed: a menu opened without a choice and a drag of the name
// column count, and the width comes back at the next opening. Its frequency is checked only once it was opened, so
// a stored frequency out of range keeps no edit of the zone alone from going through.
TEST_F(PelingTest, ThePairsPageIsTakenWhenMarkedAndCheckedWhenOpened) {
    rig::Instance& made = Make();
    tv::PropertyStream stream;
    made.Scheme().Save(stream);
    const auto frequency =
        std::ranges::find(stream.entries, u"Частота с коррелятора"_qs, &tv::PropertyStream::Entry::name);
    ASSERT_NE(frequency, stream.entries.end());
    frequency->value = tv::Variant(0.0f);
    rig::Instance& r = rig_.MakeFromExchange(kProgId, stream);

    Answers answers(0);  // every menu dismissed
    WithSheet(r, [&](QDialog& d) {
        QTableView* zone = Table(d, "zoneTable");
        QTest::mouseDClick(zone->viewport(), Qt::LeftButton, {}, Centre(zone, 2, 5));
        rig::ButtonText(d, u"OK"_qs)->click();
        EXPECT_FALSE(d.isVisible()) << "the unopened pairs page is not checked";
    });
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_TRUE(r.Get(u"Coordinates")->ToText().value_or(QString()).contains(u"\t10.000000 10.000000 0"_qs))
        << r.Get(u"Coordinates")->ToText().value_or(QString()).toStdString();

    WithSheet(r, [&](QDialog& d) {
        d.findChild<QTabWidget*>()->setCurrentIndex(1);
        rig::ButtonText(d, u"OK"_qs)->click();
        EXPECT_TRUE(d.isVisible()) << "an opened page is checked, changed or not";
        EXPECT_EQ(answers.messages.size(), 1);
        Field(d, "frequency")->setText(u"1500"_qs);
        Field(d, "averaging")->setText(u"60"_qs);  // set, not typed: the page is not marked by it
        QTableView* view = Table(d, "pairTable");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(view, 1, 1));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, Centre(view, 1, 1));
        EXPECT_FALSE(answers.offered.empty());
    });
    EXPECT_EQ(r.Get(u"SensorPairs")->ToText().value_or(QString()), kTwoPairs) << "nothing was chosen";

    WithSheet(r, [&](QDialog& d) {
        EXPECT_EQ(Field(d, "averaging")->text(), u"60"_qs) << "the opened menu marked the page";
        EXPECT_EQ(Field(d, "frequency")->text(), u"1500"_qs);
        d.findChild<QTabWidget*>()->setCurrentIndex(1);
        Table(d, "pairTable")->horizontalHeader()->resizeSection(0, 333);
    });
    WithSheet(
        r,
        [&](QDialog& d) {
            d.findChild<QTabWidget*>()->setCurrentIndex(1);
            EXPECT_NEAR(Table(d, "pairTable")->columnWidth(0), 333, 1) << "the dragged width was stored";
        },
        u"Отмена"_qs);
}

// A new component's entries after the base's, by name and order, with their defaults: every sensor under the names
// of the zone's first corner, and the wave speed last.
TEST_F(PelingTest, AProjectStoresItsEntriesInTheirOrder) {
    rig::Instance& r = rig_.Make(kProgId);
    tv::PropertyStream stream;
    r.Scheme().Save(stream);
    struct Entry {
        QString name;
        double value;
    };
    std::vector<Entry> expected{
        {u"Общее количество датчиков"_qs, 4}, {u"X1"_qs, 0}, {u"Y1"_qs, 0}, {u"X2"_qs, 100}, {u"Y2"_qs, 100}};
    const double places[4][2] = {{10, 10}, {90, 90}, {10, 90}, {90, 10}};
    for (int s = 0; s < 16; ++s) {
        expected.push_back({u"X1"_qs, s < 4 ? places[s][0] : 0});
        expected.push_back({u"Y1"_qs, s < 4 ? places[s][1] : 0});
        expected.push_back({u"ena"_qs, s < 4 ? 1.0 : 0.0});
    }
    const std::size_t pairsAt = expected.size();
    expected.push_back({u"Взаимные пары"_qs, 0});
    expected.push_back({u"Время усреднения"_qs, 50});
    expected.push_back({u"Время усреднения с коррелятора"_qs, 5});
    expected.push_back({u"Частота с коррелятора"_qs, 1000});
    expected.push_back({u"Скорость распространения волны"_qs, 1000});

    const auto first =
        std::ranges::find(stream.entries, u"Общее количество датчиков"_qs, &tv::PropertyStream::Entry::name);
    ASSERT_NE(first, stream.entries.end());
    const auto at = static_cast<std::size_t>(first - stream.entries.begin());
    ASSERT_EQ(stream.entries.size() - at, expected.size()) << "nothing stored after the wave speed";
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const tv::PropertyStream::Entry& e = stream.entries[at + k];
        EXPECT_EQ(e.name, expected[k].name) << k;
        if (k == pairsAt)
            EXPECT_EQ(e.value.ToText().value_or(u"?"_qs), QString()) << "no pairs yet";
        else
            EXPECT_EQ(e.value.ToDouble().value_or(-1), expected[k].value) << k;
    }
}

// The zone, the sensors, the pairs and the four settings that only the exchange keeps come back from a project.
TEST_F(PelingTest, AProjectKeepsEverySetting) {
    rig::Instance& r = Make();
    r.Set(u"Coordinates", u"-10 -20 300 400\t1 2 1\t3 4 0\t5 6 1\t7 8 1\t0 0 0\t9 10 1"_qs);
    WithSheet(r, [](QDialog& d) {
        Field(d, "averaging")->setText(u"77"_qs);
        Field(d, "correlatorAveraging")->setText(u"9"_qs);
        Field(d, "frequency")->setText(u"2500.5"_qs);
        Field(d, "speed")->setText(u"340"_qs);
        for (QLineEdit* edit : d.findChildren<QLineEdit*>())
            emit edit->textEdited(edit->text());
    });
    rig::Instance& opened = rig_.SaveAndOpen(r);
    EXPECT_EQ(opened.Get(u"Coordinates")->ToText().value_or(QString()),
              r.Get(u"Coordinates")->ToText().value_or(QString()));
    EXPECT_EQ(opened.Get(u"Coordinates")->ToText().value_or(QString()).count(u'\t'), 6);
    EXPECT_EQ(opened.Get(u"SensorPairs")->ToText().value_or(QString()), kTwoPairs);
    bool read = false;
    rig::OnNextDialog([&](QDialog& d) {
        read = true;
        EXPECT_EQ(Field(d, "averaging")->text(), u"77"_qs);
        EXPECT_EQ(Field(d, "correlatorAveraging")->text(), u"9"_qs);
        EXPECT_EQ(Field(d, "frequency")->text(), u"2500.5"_qs);
        EXPECT_EQ(Field(d, "speed")->text(), u"340"_qs);
        d.reject();
    });
    tv::PostMessage(opened.Scheme().Handle(), jov::message::kOpenSettings, 0, 0);
    rig_.Wait(0);
    EXPECT_TRUE(read);

    // A project of the first version keeps no wave speed: it opens with 1000, the rest as stored.
    tv::PropertyStream stream;
    r.Scheme().Save(stream);
    ASSERT_EQ(stream.entries.front().name, u"_Version");
    ASSERT_EQ(stream.entries.back().name, u"Скорость распространения волны");
    stream.entries.front().value = tv::Variant(std::int32_t(0x10000));
    stream.entries.pop_back();
    rig::Instance& older = rig_.MakeFromExchange(kProgId, stream);
    EXPECT_EQ(older.Get(u"Coordinates")->ToText().value_or(QString()), r.Get(u"Coordinates")->ToText());
    read = false;
    rig::OnNextDialog([&](QDialog& d) {
        read = true;
        EXPECT_EQ(Field(d, "frequency")->text(), u"2500.5"_qs);
        EXPECT_EQ(Field(d, "speed")->text(), u"1000"_qs);
        d.reject();
    });
    tv::PostMessage(older.Scheme().Handle(), jov::message::kOpenSettings, 0, 0);
    rig_.Wait(0);
    EXPECT_TRUE(read);

    // The pairs come back as fields that a function fills.
    rig_.Run(true);
    opened.SendFloats(kCorrelation, std::vector<float>(50, 1.0f), u"Corr_2"_qs);
    EXPECT_EQ(opened.SentOn(kField).size(), 1u);
    rig_.Run(false);
}

}  // namespace
