// The settings of the lists and fields come back with the project, the text field's too, which only the project
// file keeps under their names.
#include "tests/host/file/file_fixture.h"

namespace tv {
namespace {

// Drops one component per table row, sets one property on it, saves the project, opens it again
// and compares. Row i and dropped[i] belong together, so the order of the table must hold through
// both loops.
TEST_F(FileTest, ListAndFieldSettingsComeBackWithTheProject) {
    pages->CreatePageFrame(QStringLiteral("Пульт"));
    const struct {
        const char* progId;
        const char16_t* property;
        Variant value;
    } settings[] = {
        {"JOV.JovChanList.1", u"ShowList", QStringLiteral("No")},
        {"JOV.ChanField.1", u"Conversion", QStringLiteral("кПа")},
        {"JOV.JovComboBox.1", u"Data", QStringLiteral("пуск;стоп")},
        {"JOV.ListBox.1", u"Тип списка", QStringLiteral("Численные значения")},
        {"JOV.MessageCtrl.1", u"String", QStringLiteral("Перегрев")},
        {"JOV.StrViewer.1", u"ColumnWidth", QStringLiteral("40;60;")},
        {"JOV.TextField.1", u"Text", QStringLiteral("заметка")},
        {"JOV.TextField.1", u"FontSize", std::int32_t{22}},
    };
    std::vector<Dropped> dropped;
    int x = 10;
    for (const auto& s : settings) {
        dropped.push_back(Drop(s.progId, 0, true, x, 20));
        Set(dropped.back().scheme, s.property, s.value);
        // Spreads the components along one line, at x = 10, 210 and so on up to 1410.
        x += 200;
    }
    ASSERT_TRUE(Save(PathOf(QStringLiteral("lists.tpx"))));
    const LoadOutcome outcome = Open(PathOf(QStringLiteral("lists.tpx")));
    ASSERT_TRUE(outcome.loaded) << static_cast<int>(outcome.status);
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        // The Guid links the dropped component to its loaded counterpart, so the test does not
        // rely on both models using the same index.
        const int index = Loaded(model.Component(dropped[i].scheme).Guid(), false);
        // A negative index means it was not found; stopping here keeps it out of Get.
        ASSERT_GE(index, 0) << settings[i].progId;
        EXPECT_EQ(Get(loaded, index, settings[i].property), settings[i].value) << settings[i].progId;
    }
}

}  // namespace
}  // namespace tv
