/*
 * Builds the modal settings sheet and keeps it in step with the component behind it. Opening the
 * sheet or picking a device makes the owner reload, then takes one DevicePageContent snapshot and
 * refills every list from it. The snapshot stays in content_, because a later channel choice looks
 * up its gain there without asking the owner again. Nothing chosen in the rate, channel or gain
 * lists goes back to the owner.
 */
#include "components/devices/common/device_page.h"

#include "platform/files/numbers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jov::devices {
namespace {

// The page is laid out in dialog units, as its resource gives it; one unit is this many pixels, enough for the
// labels and values in the desktop's default font.
constexpr double kUnit = 2.1;

// Each value is scaled and cut to whole pixels on its own: Units(7, 3, 232, 29) gives x 14, y 6,
// width 487 and height 60.
QRect Units(int x, int y, int w, int h) {
    return QRect(static_cast<int>(x * kUnit), static_cast<int>(y * kUnit), static_cast<int>(w * kUnit),
                 static_cast<int>(h * kUnit));
}

class DevicePage final : public QDialog {
public:
    DevicePage(const QString& title, DevicePageOwner& owner, const DevicePageLook& look, QWidget* parent)
        : QDialog(parent), owner_(owner) {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        auto* tabs = new QTabWidget(this);
        auto* page = new QWidget(tabs);
        // The controls are placed by absolute geometry with no layout inside the page, so the page
        // needs a fixed size; 246 by 202 units come to 516 by 424 pixels.
        page->setFixedSize(Units(0, 0, 246, 202).size());
        tabs->addTab(page, QStringLiteral("Настройки"));
        layout->addWidget(tabs);

        // The frames are created before the lists because Qt stacks later siblings on top; a frame
        // created after a list would lie over it and take its clicks.
        Group(page, look.deviceGroup, Units(7, 3, 232, 29));
        Group(page, QStringLiteral("АЦП устройства"), Units(7, 37, 232, 104));
        Group(page, {}, Units(11, 44, 75, 43));
        Group(page, {}, Units(11, 89, 223, 44));
        Group(page, QStringLiteral("ЦАП устройства"), Units(7, 147, 232, 48));
        Label(page, QStringLiteral("Частота\n дискретизации, Гц"), Units(15, 49, 65, 18), true);
        Label(page, QStringLiteral("Номер канала"), Units(22, 96, 50, 17), false);
        Label(page, QStringLiteral("Коэффициент\n усиления"), Units(144, 95, 48, 17), true);
        Label(page, QStringLiteral("Частота\nдискретизации, Гц"), Units(15, 157, 65, 18), true);

        device_ = List(page, "device", Units(13, 15, 220, 14));
        // Only x and width depend on the look. The gain list runs from 136 to 201 units when wide
        // and from 145 to 193 otherwise, inside the channel frame (11 to 234) both ways.
        const int listX = look.wideLists ? 15 : 16, channelX = look.wideLists ? 15 : 22;
        const int channelW = look.wideLists ? 65 : 50, gainX = look.wideLists ? 136 : 145;
        const int gainW = look.wideLists ? 65 : 48;
        adcRate_ = List(page, "adcRate", Units(listX, 68, 65, 14));
        channel_ = List(page, "channel", Units(channelX, 115, channelW, 14));
        gain_ = List(page, "gain", Units(gainX, 115, gainW, 14));
        dacRate_ = List(page, "dacRate", Units(listX, 177, 65, 14));

        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
        apply_ = buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::ApplyRole);
        apply_->setEnabled(false);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(apply_, &QPushButton::clicked, this, [this] { apply_->setEnabled(false); });
        layout->addWidget(buttons);

        // QComboBox::activated comes from the user's choice and not from setCurrentIndex, so the
        // refill in Fill does not call this handler again. The owner learns the index before it
        // reloads, so that the reload can read the new device.
        connect(device_, &QComboBox::activated, this, [this](int index) {
            owner_.ChooseDevice(index);
            owner_.ReloadDevice();
            Fill();
        });
        // Shows the gain of the chosen channel: with gainIndexes {2, 0}, the second channel
        // selects gain entry 0. A channel without an index leaves the gain list as it was.
        connect(channel_, &QComboBox::activated, this, [this](int index) {
            if (content_.gainIndexes.empty()) return;
            if (index >= 0 && index < static_cast<int>(content_.gainIndexes.size()))
                gain_->setCurrentIndex(content_.gainIndexes[static_cast<std::size_t>(index)]);
        });
        for (QComboBox* values : {adcRate_, gain_, dacRate_})
            connect(values, &QComboBox::activated, this, [this] { apply_->setEnabled(true); });

        // Must stay after the lists are created, since Fill uses all five pointers.
        owner_.ReloadDevice();
        Fill();
    }

private:
    static void Group(QWidget* page, const QString& title, QRect at) { (new QGroupBox(title, page))->setGeometry(at); }
    static void Label(QWidget* page, const QString& text, QRect at, bool centred) {
        auto* label = new QLabel(text, page);
        label->setGeometry(at);
        if (centred) label->setAlignment(Qt::AlignCenter);
    }
    static QComboBox* List(QWidget* page, const char* name, QRect at) {
        auto* list = new QComboBox(page);
        list->setObjectName(QString::fromLatin1(name));
        list->setGeometry(at);
        return list;
    }
    // Adding to an empty combo box selects its first item, so the index is set explicitly
    // afterwards; with three values, a selection of 3 becomes -1 and the box shows none.
    static void Numbers(QComboBox* list, const std::vector<double>& values, std::int32_t selected) {
        list->clear();
        for (double v : values)
            list->addItem(tv::FormatFixed(v, 6));
        list->setCurrentIndex(selected >= 0 && selected < list->count() ? selected : -1);
    }

    void Fill() {
        content_ = owner_.PageContent();
        device_->clear();
        device_->addItems(content_.devices);
        device_->setCurrentIndex(content_.device >= 0 && content_.device < device_->count() ? content_.device : -1);
        Numbers(adcRate_, content_.adcRates, content_.adcRate);
        Numbers(dacRate_, content_.dacRates, content_.dacRate);
        channel_->clear();
        for (std::int32_t c = 1; c <= content_.channelCount; ++c)
            channel_->addItem(QString::number(c));
        // The refill returns to channel 1, which is why the gain below is taken from the front of
        // gainIndexes.
        channel_->setCurrentIndex(channel_->count() > 0 ? 0 : -1);
        Numbers(gain_, content_.gains, content_.gainIndexes.empty() ? -1 : content_.gainIndexes.front());
    }

    // Held by reference: the owner has to outlive the page, which it does while ShowDevicePage
    // blocks in exec.
    DevicePageOwner& owner_;
    DevicePageContent content_;
    QComboBox *device_ = nullptr, *adcRate_ = nullptr, *dacRate_ = nullptr, *channel_ = nullptr, *gain_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace

// OK and Cancel end alike, since the result of exec is not used; a device picked on the page has
// already reached the owner and is not taken back. Without an active window the dialog simply has
// no parent.
void ShowDevicePage(const QString& title, DevicePageOwner& owner, const DevicePageLook& look) {
    DevicePage page(title, owner, look, QApplication::activeWindow());
    page.exec();
}

}  // namespace jov::devices
