// The settings sheet of the seismic event views.
#include "components/detectors/common/events/event_sheet.h"

#include "platform/files/numbers.h"
#include "platform/files/paths.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iterator>
#include <vector>

namespace jov::detectors::events {
namespace {

// EditEventSettings shows a modal sheet that works on a copy of the caller's settings, so the
// caller's own are not touched. The constructor fills the edits from that copy and keeps pointers
// to them in a fixed order, which Result follows to read them back. OK goes through NumbersRead
// first, and the sheet stays open until each number field parses. A cancelled sheet yields no
// settings at all.
const char* const kSensorNames[] = {"первый датчик", "второй датчик", "третий датчик", "четвёртый датчик"};

QString Field(int number) {
    return QString::number(number);
}

// An edit of one number, read and written in the C locale.
QLineEdit* NumberEdit(double value, int field, QWidget* parent) {
    // Twelve significant digits are shown, and Result reads the shown text: 1234567.890123 becomes
    // 1234567.89012 once the sheet is accepted, even if the field was not edited.
    auto* edit = new QLineEdit(QString::number(value, 'g', 12), parent);
    auto* validator = new QDoubleValidator(edit);
    // QString::number writes a decimal point whatever the user's locale, so the validator has to
    // follow the C locale as well.
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::ScientificNotation);
    edit->setValidator(validator);
    edit->setObjectName(Field(field));
    return edit;
}

// The sheet refuses to close on a text that does not read as a number, so every field reads as one here.
void ReadNumber(const QLineEdit* edit, double& value) {
    // A text that does not parse leaves `value` as it was. The trimming must match that in
    // NumbersRead, or a field could pass there and be dropped here.
    if (const auto number = tv::ParseNumber(edit->text().trimmed())) value = *number;
}

// The modal settings dialog. Its widgets belong to their Qt parents, so the pointers kept here are
// never deleted by hand.
class SettingsSheet final : public QDialog {
public:
    SettingsSheet(const EventSettings& settings, const EventSheetText& text, tv::WindowHandle owner, QWidget* parent)
        : QDialog(parent), s_(settings), owner_(owner) {
        setWindowTitle(QStringLiteral("Настройка параметров"));
        auto* layout = new QVBoxLayout(this);
        auto* tabs = new QTabWidget(this);
        auto* page = new QWidget(tabs);
        tabs->addTab(page, QStringLiteral("Настройка координат"));
        auto* pageLayout = new QGridLayout(page);
        // A single station takes the full width; several are set three to a row.
        const int columns = text.stations.size() > 1 ? 3 : 1;
        // Stations beyond the shorter of the two lists get no box. Result goes by the number of
        // speed edits and so passes their settings through unchanged.
        for (std::size_t s = 0; s < text.stations.size() && s < s_.stations.size(); ++s) {
            const EventSheetText::Station& st = text.stations[s];
            auto* box = new QGroupBox(st.title, page);
            auto* grid = new QGridLayout(box);
            grid->addWidget(new QLabel(text.xLabel, box), 0, 1);
            grid->addWidget(new QLabel(text.yLabel, box), 0, 2);
            for (int k = 0; k < seismo::kArrivalSensors; ++k) {
                // Each station takes eight field numbers, x and y for four sensors: the third
                // sensor of the second station has firstField + 8 + 4 for x and one more for y.
                // The 8, the list of sensor names and the speed's row 5 all depend on there being
                // four sensors.
                const int field = text.firstField + static_cast<int>(s) * 8 + 2 * k;
                grid->addWidget(new QLabel(QString::fromUtf8(kSensorNames[k]), box), k + 1, 0);
                sensors_.push_back(NumberEdit(s_.stations[s].sensors[k].x, field, box));
                grid->addWidget(sensors_.back(), k + 1, 1);
                sensors_.push_back(NumberEdit(s_.stations[s].sensors[k].y, field + 1, box));
                grid->addWidget(sensors_.back(), k + 1, 2);
            }
            grid->addWidget(new QLabel(st.speedLabel, box), 5, 0);
            speeds_.push_back(NumberEdit(s_.stations[s].speed, st.speedField, box));
            grid->addWidget(speeds_.back(), 5, 1, 1, 2);
            pageLayout->addWidget(box, static_cast<int>(s) / columns, static_cast<int>(s) % columns);
        }
        // The first free row under the stations, by division rounded up: four stations in three
        // columns give (4 + 2) / 3 = 2.
        const int below = (static_cast<int>(text.stations.size()) + columns - 1) / columns;

        auto* areaBox = new QGroupBox(QStringLiteral("Координаты участка"), page);
        auto* areaGrid = new QGridLayout(areaBox);
        areaGrid->addWidget(new QLabel(text.xLabel, areaBox), 0, 1);
        areaGrid->addWidget(new QLabel(text.yLabel, areaBox), 0, 2);
        areaGrid->addWidget(new QLabel(QStringLiteral("Левый нижний угол"), areaBox), 1, 0);
        areaGrid->addWidget(new QLabel(QStringLiteral("Правый верхний угол"), areaBox), 2, 0);
        // This order is also the one in which Result reads `area_` back, and it sets the grid
        // place: index 3, yMax, lands in row 2, column 2.
        double* corners[] = {&s_.area.xMin, &s_.area.yMin, &s_.area.xMax, &s_.area.yMax};
        for (int i = 0; i < 4; ++i) {
            area_[i] = NumberEdit(*corners[i], text.areaField + i, areaBox);
            areaGrid->addWidget(area_[i], 1 + i / 2, 1 + i % 2);
        }
        pageLayout->addWidget(areaBox, below, 0, 1, columns);

        auto* imageRow = new QHBoxLayout;
        useImage_ = new QCheckBox(QStringLiteral("Использовать изображение в качестве фона"), page);
        useImage_->setObjectName(Field(text.useImageField));
        useImage_->setChecked(s_.background.useImage);
        file_ = new QLineEdit(s_.background.fileName, page);
        file_->setObjectName(Field(text.useImageField + 1));
        browse_ = new QPushButton(QStringLiteral("..."), page);
        browse_->setObjectName(Field(text.useImageField + 2));
        imageRow->addWidget(useImage_);
        imageRow->addWidget(file_, 1);
        imageRow->addWidget(browse_);
        pageLayout->addLayout(imageRow, below + 1, 0, 1, columns);
        connect(useImage_, &QCheckBox::toggled, this, &SettingsSheet::EnableImage);
        connect(browse_, &QPushButton::clicked, this, &SettingsSheet::ChooseFile);
        // The box was checked before its signal was connected, and `toggled` fires on a change
        // alone, so the first state has to be applied by hand.
        EnableImage(useImage_->isChecked());

        // Without a value in `showSpeeds` there is no check box, the pointer stays null and Result
        // hands the setting back still empty.
        if (s_.showSpeeds) {
            showSpeeds_ = new QCheckBox(text.speedsCheck, page);
            showSpeeds_->setObjectName(Field(text.speedsField));
            showSpeeds_->setChecked(*s_.showSpeeds);
            pageLayout->addWidget(showSpeeds_, below + 2, 0, 1, columns);
        }

        layout->addWidget(tabs);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
        // Ok is not tied to accept directly: the validator lets unfinished input such as a lone
        // minus sign stand in a field, and that must not close the sheet.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (NumbersRead()) accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }

    // Starts from the stored copy, so whatever has no field keeps its value. `edit` runs on across
    // the stations, taking x and then y for each sensor just as the constructor added them.
    EventSettings Result() const {
        EventSettings r = s_;
        std::size_t edit = 0;
        for (std::size_t s = 0; s < speeds_.size(); ++s) {
            for (seismo::SensorArrival& sensor : r.stations[s].sensors) {
                ReadNumber(sensors_[edit++], sensor.x);
                ReadNumber(sensors_[edit++], sensor.y);
            }
            ReadNumber(speeds_[s], r.stations[s].speed);
        }
        ReadNumber(area_[0], r.area.xMin);
        ReadNumber(area_[1], r.area.yMin);
        ReadNumber(area_[2], r.area.xMax);
        ReadNumber(area_[3], r.area.yMax);
        r.background.useImage = useImage_->isChecked();
        // The name is kept even when the image is switched off, so switching it on again later
        // finds the same file.
        r.background.fileName = file_->text();
        if (showSpeeds_ != nullptr) r.showSpeeds = showSpeeds_->isChecked();
        return r;
    }

private:
    // False, with a message and the field selected, when a field's text does not read as a number.
    bool NumbersRead() {
        // The fields are tested sensors first, then speeds, then the area, and the first bad one
        // is reported and focused; later ones wait for the next press of OK.
        std::vector<QLineEdit*> edits = sensors_;
        edits.insert(edits.end(), speeds_.begin(), speeds_.end());
        edits.insert(edits.end(), std::begin(area_), std::end(area_));
        for (QLineEdit* edit : edits)
            if (!tv::ParseNumber(edit->text().trimmed())) {
                tv::Questions::Current().Message(owner_, QStringLiteral("Введите число."), QString(), tv::Buttons::Ok,
                                                 tv::Icon::Warning);
                edit->setFocus();
                edit->selectAll();
                return false;
            }
        return true;
    }

    void EnableImage(bool on) {
        file_->setEnabled(on);
        browse_->setEnabled(on);
    }
    // A cancelled choice keeps the name.
    void ChooseFile() {
        const QString current = file_->text();
        // The question opens in the folder of the file now named, with that file proposed, or in
        // the current folder when the field is empty.
        const QString full = current.isEmpty() ? QString() : tv::MakeFullPath(current);
        const tv::FileQuestion question{
            QStringLiteral("Открытие файла"), full.isEmpty() ? tv::CurrentFolder() : QFileInfo(full).path(),
            full.isEmpty() ? QString() : QFileInfo(full).fileName(), QStringLiteral("Изображение (*.bmp)")};
        if (const auto chosen = tv::Questions::Current().OpenFile(owner_, question)) file_->setText(*chosen);
    }

    // The settings as they were on opening. Edits live in the widgets until Result is called, so
    // this copy is not updated while the sheet is open.
    EventSettings s_;
    tv::WindowHandle owner_;
    // `sensors_` holds x and y alternately, station after station; `speeds_` holds one edit for
    // each station shown.
    std::vector<QLineEdit*> sensors_, speeds_;
    QLineEdit* area_[4] = {};
    QCheckBox* useImage_ = nullptr;
    QLineEdit* file_ = nullptr;
    QPushButton* browse_ = nullptr;
    QCheckBox* showSpeeds_ = nullptr;
};

}  // namespace

std::optional<EventSettings> EditEventSettings(const EventSettings& settings, const EventSheetText& text,
                                               tv::WindowHandle owner) {
    SettingsSheet sheet(settings, text, owner, QApplication::activeWindow());
    // The call blocks until the sheet is closed; closing it in any way but an accepted OK returns
    // nothing, which tells the caller to keep its settings.
    if (sheet.exec() != QDialog::Accepted) return std::nullopt;
    return sheet.Result();
}

}  // namespace jov::detectors::events
