// The synchronous generator's settings dialog: the generators in a list, the channel and the signal kind of the
// current one, and the page of its kind, each numeric field an edit box beside a slider that follow each other.
#include "components/network/JOVSynchroGenerator/generator_settings.h"

#include "platform/files/numbers.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace jov::network::synchro {

namespace {

// A negative decimals count marks a whole-number field: the cast drops the fraction, so 3.9 with
// -1 gives "3".
QString Format(double value, int decimals) {
    return decimals < 0 ? QString::number(static_cast<std::int32_t>(value)) : tv::FormatFixed(value, decimals);
}

// A slider over a range of doubles, counted in steps from the minimum.
class LevelSlider final : public QSlider {
public:
    LevelSlider() : QSlider(Qt::Horizontal) {}
    // Has to run before SetLevel, which counts positions from this range. A range of 0 to 10 with
    // a step of 0.01 becomes 1000 slider steps.
    void SetRange(const Range& range) {
        range_ = range;
        const double span = range.step > 0 ? (range.maximum - range.minimum) / range.step : 0;
        // The cap of 2e9 keeps the rounded count inside an int, whose largest value is 2147483647.
        // A zero step, an empty or reversed range, or a span that is not finite gives 0, which
        // pins the slider to its minimum.
        setRange(0, std::isfinite(span) && span > 0 ? static_cast<int>(std::lround(std::min(span, 2e9))) : 0);
    }
    // Rounds to the nearest step: with a minimum of -10 and a step of 0.01, 2.503 lands on
    // position 1250, which Level reads back as 2.5. QSlider clamps the position, so a value
    // outside the range rests at an end.
    void SetLevel(double value) {
        const double position = range_.step > 0 ? (value - range_.minimum) / range_.step : 0;
        setValue(std::isfinite(position) ? static_cast<int>(std::lround(std::clamp(position, -2e9, 2e9))) : 0);
    }
    double Level() const { return range_.minimum + value() * range_.step; }
    const Range& CurrentRange() const { return range_; }

private:
    Range range_;
};

// The page of one kind: a row for each of its rules, bound to the current generator's record of the table.
class KindPage final : public QWidget {
public:
    // The page keeps a reference to the dialog's table and writes edits straight into it. The rows
    // are built here without values, so Bind has to run before the page shows a generator.
    KindPage(GeneratorTable& table, int kind) : table_(table), rules_(PageRules(kind)) {
        auto* grid = new QGridLayout(this);
        int row = 0;
        for (const FieldRule& rule : rules_) {
            Row r;
            r.edit = new QLineEdit;
            r.edit->setObjectName(QString::fromUtf8(rule.label));
            // Whole-number boxes accept digits alone, so no sign or decimal point can be typed. An
            // empty box also passes this pattern, which is why CommitEdit still checks the parse.
            if (rule.decimals < 0)
                r.edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), r.edit));
            r.slider = new LevelSlider;
            r.slider->setObjectName(QString::fromUtf8(rule.label));
            grid->addWidget(new QLabel(QString::fromUtf8(rule.label)), row, 0);
            grid->addWidget(r.slider, row, 1);
            grid->addWidget(r.edit, row, 2);
            // The handlers capture the row's number because r is a local copy that ends with its
            // loop turn, while rows_[index] stays valid as the vector grows.
            const auto index = rows_.size();
            connect(r.edit, &QLineEdit::editingFinished, this, [this, index] { CommitEdit(index); });
            // valueChanged fires for a drag and also when Load moves the slider. Without the
            // loading_ test, Load would write the slider's rounded step back over the exact value
            // in the table.
            connect(r.slider, &QSlider::valueChanged, this, [this, index] {
                if (!loading_) Take(index, rows_[index].slider->Level());
            });
            rows_.push_back(r);
            ++row;
        }
        // A FieldRule carries a double, so this flag is wired by hand, outside rows_, and goes
        // straight into the current slot's record.
        if (kind == static_cast<int>(SignalKind::LogFreqMod)) {
            inversion_ = new QCheckBox(QStringLiteral("Инверсия"));
            grid->addWidget(inversion_, row++, 0, 1, 3);
            connect(inversion_, &QCheckBox::toggled, this, [this](bool on) {
                if (!loading_) table_.logFreqMod[slot_].inversion = on;
            });
        }
        if (kind == static_cast<int>(SignalKind::File)) {
            auto* choose = new QPushButton(QStringLiteral("Файл..."));
            fileName_ = new QLineEdit;
            fileName_->setObjectName(QStringLiteral("fileName"));
            fileName_->setReadOnly(true);
            cycle_ = new QCheckBox(QStringLiteral("Цикличность"));
            grid->addWidget(choose, row, 0);
            grid->addWidget(fileName_, row++, 1, 1, 2);
            grid->addWidget(new QProgressBar, row++, 0, 1, 3);
            grid->addWidget(cycle_, row++, 0, 1, 3);
            connect(choose, &QPushButton::clicked, this, [this] { ChooseFile(); });
            connect(cycle_, &QCheckBox::toggled, this, [this](bool on) {
                if (!loading_) table_.file[slot_].cycle = on;
            });
        }
        grid->setRowStretch(row, 1);
    }

    // The slot indexes the table's arrays and so must lie in 0 to 19. It is set before Load, which
    // reads the record through it.
    void Bind(int slot) {
        slot_ = slot;
        Load();
    }

    // The focused box takes what was typed, as when it loses the focus.
    void CommitFocused() {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].edit->hasFocus()) CommitEdit(i);
    }

private:
    struct Row {
        QLineEdit* edit = nullptr;
        LevelSlider* slider = nullptr;
    };

    // Every box with its value, every slider with its range, as the coupled fields now give them.
    void Load() {
        // Mutes the handlers of the sliders and check boxes while the calls below change them. The
        // edit boxes need no guard, since setText does not raise editingFinished.
        loading_ = true;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const FieldRule& rule = rules_[i];
            const double value = rule.value(table_, slot_);
            rows_[i].edit->setText(Format(value, rule.decimals));
            // The range is asked for on each load because taking another field can move it, and it
            // must be in place before SetLevel computes a position from it.
            rows_[i].slider->SetRange(rule.range(table_, slot_));
            rows_[i].slider->setSingleStep(1);
            rows_[i].slider->SetLevel(value);
        }
        if (inversion_ != nullptr) inversion_->setChecked(table_.logFreqMod[slot_].inversion);
        if (fileName_ != nullptr) fileName_->setText(table_.file[slot_].fileName);
        if (cycle_ != nullptr) cycle_->setChecked(table_.file[slot_].cycle);
        loading_ = false;
    }

    // Handles a finished edit and the forced commit of CommitFocused alike. Text that does not
    // parse never reaches the rule.
    void CommitEdit(std::size_t index) {
        const FieldRule& rule = rules_[index];
        const QString text = rows_[index].edit->text();
        std::optional<double> value;
        if (rule.decimals < 0) {
            if (auto scanned = tv::ScanInteger(text)) value = scanned->value;
        } else if (auto scanned = tv::ScanNumber(text)) {
            value = scanned->value;
        }
        // An infinite or NaN value is treated like unreadable text, so the rules receive finite
        // numbers from the boxes.
        if (value && std::isfinite(*value))
            Take(index, *value);
        else
            Load();  // the old value comes back into the box
    }

    // The rule's answer is not needed here: after a refusal Load puts the old value back into box
    // and slider, and after an acceptance it shows the fields that changed along with this one.
    void Take(std::size_t index, double value) {
        rules_[index].take(table_, slot_, value);
        Load();
    }

    void ChooseFile() {
        tv::FileQuestion question;
        question.fileName = table_.file[slot_].fileName;
        question.filter = QStringLiteral("Файл сигналов (*.ana);;Все файлы (*.*)");
        question.defaultSuffix = QStringLiteral("dtu");
        if (auto path = tv::Questions::Current().OpenFile(0, question)) {
            table_.file[slot_].fileName = *path;
            fileName_->setText(*path);
        }
    }

    GeneratorTable& table_;
    // Runs parallel to rows_: rules_[i] serves rows_[i]. A span owns nothing, so the rules behind
    // it must outlive the page.
    std::span<const FieldRule> rules_;
    std::vector<Row> rows_;
    QCheckBox* inversion_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QCheckBox* cycle_ = nullptr;
    int slot_ = 0;
    bool loading_ = false;
};

// Edits a private copy of the table through three views: the list picks the slot, the tab bar its
// kind, and the stacked page the fields of that kind. A change of kind or channel goes into the
// copy first, then the list is rebuilt from it, so the table remains the one source of what is
// shown.
class GeneratorSettings final : public QDialog {
public:
    GeneratorSettings(const GeneratorTable& table, std::int32_t dacCount) : QDialog(QApplication::activeWindow()) {
        table_.Assign(table);
        setWindowTitle(QStringLiteral("Настройка параметров синхронного генератора"));
        auto* layout = new QVBoxLayout(this);

        list_ = new QTreeWidget;
        list_->setObjectName(QStringLiteral("generators"));
        list_->setRootIsDecorated(false);
        list_->setColumnCount(3);
        list_->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Канал генератора"), QStringLiteral("Сигнал")});
        const char* tips[] = {"Порядковый номер генератора", "Канал генератора", "Генерируемый сигнал"};
        for (int c = 0; c < 3; ++c)
            list_->headerItem()->setToolTip(c, QString::fromUtf8(tips[c]));
        list_->setColumnWidth(0, 30);
        list_->setColumnWidth(1, 150);
        list_->setColumnWidth(2, 200);
        // Wide enough for its three columns, so that the list needs no horizontal scroll bar.
        list_->setMinimumWidth(30 + 150 + 200 + 2 * list_->frameWidth() +
                               list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        layout->addWidget(list_);

        auto* channelRow = new QHBoxLayout;
        channelRow->addWidget(new QLabel(QStringLiteral("Канал")));
        channel_ = new QComboBox;
        channel_->setObjectName(QStringLiteral("channel"));
        for (std::int32_t n = 1; n <= dacCount; ++n)
            channel_->addItem(QStringLiteral("Генератор %1").arg(n));
        channelRow->addWidget(channel_);
        channelRow->addStretch();
        layout->addLayout(channelRow);

        tabs_ = new QTabBar;
        tabs_->setObjectName(QStringLiteral("kinds"));
        pages_ = new QStackedWidget;
        // Tab index, page index, kindPages_ index and kind number are the same 0 to 4. The blank
        // page added after the loop therefore sits at index kKindCount, which ShowGeneratorPage
        // relies on.
        for (int kind = 0; kind < kKindCount; ++kind) {
            tabs_->addTab(SignalKindName(kind));
            auto* page = new KindPage(table_, kind);
            page->setObjectName(SignalKindName(kind));
            kindPages_.push_back(page);
            pages_->addWidget(page);
        }
        pages_->addWidget(new QWidget);  // for a kind outside the list: no page
        layout->addWidget(tabs_);
        layout->addWidget(pages_);

        auto* buttons = new QDialogButtonBox;
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            // The focused box may hold text that is not yet in the table, so it is committed
            // before accept ends the dialog and the table is read.
            CurrentPage()->CommitFocused();
            accept();
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            if (filling_ || item == nullptr) return;
            // The page is still bound to the old slot here. Text typed for generator 1 goes to
            // slot 0 before a click on generator 3 makes slot 2 current; after ShowGeneratorPage
            // it would land in the wrong record.
            CurrentPage()->CommitFocused();
            current_ = list_->indexOfTopLevelItem(item);
            ShowGeneratorPage();
        });
        // Only the kind number changes; the old kind's record stays in its own array and returns
        // when that kind is chosen again.
        connect(tabs_, &QTabBar::currentChanged, this, [this](int kind) {
            if (filling_ || kind < 0) return;
            table_.kind[current_] = kind;
            FillGeneratorList();
            ShowGeneratorPage();
        });
        // activated is raised by the user's choice and not by setCurrentIndex, so this handler
        // needs no filling_ test. The index is the channel counted from 0: index 0 is shown as
        // "Генератор 1".
        connect(channel_, &QComboBox::activated, this, [this](int index) {
            table_.channel[current_] = index;
            FillGeneratorList();
        });

        FillGeneratorList();
        ShowGeneratorPage();
    }

    const GeneratorTable& Table() const { return table_; }

private:
    // On the blank page the cast fails and the first page stands in. That page is hidden and has
    // no focused box, so CommitFocused does nothing there.
    KindPage* CurrentPage() {
        auto* page = dynamic_cast<KindPage*>(pages_->currentWidget());
        return page != nullptr ? page : kindPages_.front();
    }

    // Clearing the list and setting the current item raise currentItemChanged, which filling_
    // mutes. The flag is a plain bool, so this method and ShowGeneratorPage run one after the
    // other, not nested.
    void FillGeneratorList() {
        filling_ = true;
        list_->clear();
        for (int row = 0; row < table_.count; ++row) {
            auto* item = new QTreeWidgetItem({QString::number(row + 1),
                                              QStringLiteral("Генератор %1").arg(table_.channel[row] + 1),
                                              SignalKindName(table_.kind[row])});
            // Odd rows on a light grey, even rows on white.
            const QColor background = row % 2 == 1 ? QColor(248, 248, 248) : QColor(Qt::white);
            for (int c = 0; c < 3; ++c)
                item->setBackground(c, background);
            list_->addTopLevelItem(item);
        }
        // The rebuild replaced the items, so the selection has to be restored from current_.
        list_->setCurrentItem(list_->topLevelItem(current_));
        filling_ = false;
    }

    void ShowGeneratorPage() {
        filling_ = true;
        const std::int32_t channel = table_.channel[current_];
        // A channel beyond the list leaves the box blank and the table untouched: with four
        // entries, channel 6 shows no choice here and still reads "Генератор 7" in the list.
        channel_->setCurrentIndex(channel >= 0 && channel < channel_->count() ? channel : -1);
        const std::int32_t kind = table_.kind[current_];
        const bool known = kind >= 0 && kind < kKindCount;
        if (known) {
            // Raises currentChanged when the tab differs; filling_ keeps that handler from
            // rebuilding the list and calling this method again.
            tabs_->setCurrentIndex(kind);
            kindPages_[kind]->Bind(current_);
        }
        pages_->setCurrentIndex(known ? kind : kKindCount);
        filling_ = false;
    }

    GeneratorTable table_;
    QTreeWidget* list_ = nullptr;
    QComboBox* channel_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    std::vector<KindPage*> kindPages_;
    // Both the list row and the table slot, counted from 0.
    int current_ = 0;
    bool filling_ = false;
};

}  // namespace

std::optional<GeneratorTable> EditGeneratorTable(const GeneratorTable& table, std::int32_t dacCount) {
    GeneratorSettings dialog(table, dacCount);
    // exec blocks until the dialog closes. Any result but OK drops the edited copy, and the
    // caller's table is left as it was.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Table();
}

}  // namespace jov::network::synchro
