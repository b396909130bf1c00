// The ribbon's widgets: tabs, panels, buttons that follow their commands, and its painting in the current look.
#include "host/shell/ribbon.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv::shell {
namespace {

// Stacks a row of quick access buttons, a row of tabs and a stack of category pages, each page a
// line of panels filled from QActions. The buttons hold no state of their own: a click triggers
// the action, and the action's changed signal brings its state back to the button. A category's
// tab and its page share one index, which is how a tab click finds the page. Resizing takes the
// texts off small buttons where room is short. SetColors feeds both the style sheet, which draws
// the child widgets, and paintEvent, which draws the background behind them.
constexpr int kSmallRows = 3;
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kQuickRowHeight = 26;
constexpr int kTabRowHeight = 28;
constexpr int kPanelHeight = 100;

// A large button's text goes on two lines, broken at the blank nearest the middle.
QString TwoLines(const QString& text) {
    const int middle = text.size() / 2;
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        // In "Save project as" the middle is 7 and the blanks are at 4 and 12, so the break falls
        // after "Save". At equal distance the earlier blank stays.
        if (text[i] == u' ' && (best < 0 || qAbs(i - middle) < qAbs(best - middle))) best = i;
    }
    // A text without a blank gets an empty second line, so that it takes the same height as the
    // two-line texts beside it.
    if (best < 0) return text + QStringLiteral("\n");
    QString lines = text;
    lines[best] = u'\n';
    return lines;
}

QString ButtonText(const QAction* action) {
    QString text = action->text();
    // A doubled ampersand stands for a literal one and is parked under a control character while
    // the single mnemonic marks are removed: "&Cut && paste" becomes "Cut && paste", which Qt
    // shows with one ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(QStringLiteral("\x01"), QStringLiteral("&&"));
    return text;
}

void FollowCheck(QCheckBox* box, QAction* action) {
    auto sync = [box, action] {
        box->setEnabled(action->isEnabled());
        box->setChecked(action->isChecked());
    };
    box->setToolTip(action->toolTip());
    QObject::connect(action, &QAction::changed, box, sync);
    // The clicked signal comes from the user alone, not from setChecked, so sync cannot trigger
    // the action again. The box has already flipped itself by then; the sync after the trigger
    // puts it back if the action did not change.
    QObject::connect(box, &QCheckBox::clicked, action, [action, sync] {
        action->trigger();
        sync();
    });
    sync();
}

QFrame* VerticalLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    // The style sheet in SetColors finds the line by this name and gives it its colour.
    line->setObjectName(QStringLiteral("ribbonSeparator"));
    line->setFixedWidth(1);
    return line;
}

}  // namespace

RibbonPanel::RibbonPanel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 1);
    outer->setSpacing(0);
    columns_ = new QHBoxLayout;
    columns_->setSpacing(2);
    // The columns take all the spare height, which keeps the caption at the bottom edge.
    outer->addLayout(columns_, 1);
    auto* label = new QLabel(caption.trimmed(), this);
    label->setObjectName(QStringLiteral("panelCaption"));
    label->setAlignment(Qt::AlignCenter);
    outer->addWidget(label);
}

void RibbonPanel::AddLarge(QAction* action) {
    // Ends the current small column, so that the next small item starts a new one to the right of
    // this button instead of joining the one on its left.
    column_ = nullptr;
    auto* button = new QToolButton(this);
    Ribbon::Follow(button, action);
    // This must replace the text that Follow has set. Later changes of the action leave it alone,
    // since Follow's sync does not touch the text.
    button->setText(TwoLines(ButtonText(action)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    button->setMinimumWidth(58);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    columns_->addWidget(button);
}

// Gives the column for the next small item and counts that item at once, so a caller must add
// exactly one per call. Buttons, check boxes and edit rows share the count; the fourth in a row
// opens a new column.
QVBoxLayout* RibbonPanel::SmallColumn() {
    if (column_ == nullptr || columnItems_ == kSmallRows) {
        column_ = new QVBoxLayout;
        column_->setSpacing(1);
        column_->addStretch(0);
        columns_->addLayout(column_);
        columnItems_ = 0;
    }
    ++columnItems_;
    return column_;
}

void RibbonPanel::AddSmall(QAction* action) {
    QVBoxLayout* column = SmallColumn();
    auto* button = new QToolButton(this);
    Ribbon::Follow(button, action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    smallButtons_.append(button);
    column->addWidget(button);
}

void RibbonPanel::AddCheck(QAction* action) {
    QVBoxLayout* column = SmallColumn();
    auto* box = new QCheckBox(ButtonText(action), this);
    box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    FollowCheck(box, action);
    column->addWidget(box);
}

// Only the enabled state and the tooltip come from the action. The typed text is not passed to it,
// so the caller works with the returned edit, which the panel owns.
QLineEdit* RibbonPanel::AddEdit(QAction* action, const QString& label, const QString& text, int width) {
    QVBoxLayout* column = SmallColumn();
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setMinimumWidth(20);
    auto* edit = new QLineEdit(text, this);
    edit->setFixedWidth(width);
    edit->setToolTip(action->toolTip());
    edit->setAccessibleName(label.trimmed());
    auto sync = [edit, caption, action] {
        edit->setEnabled(action->isEnabled());
        caption->setEnabled(action->isEnabled());
    };
    QObject::connect(action, &QAction::changed, edit, sync);
    sync();
    row->addWidget(caption);
    row->addWidget(edit);
    row->addStretch(1);
    column->addLayout(row);
    return edit;
}

// Large buttons, check boxes and edits keep their texts; a button's text stays stored while only
// its icon is shown.
void RibbonPanel::SetCompact(bool compact) {
    for (QToolButton* button : smallButtons_) {
        button->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    }
}

// Estimates how much narrower the panel gets without its small texts. The stored texts are
// measured, so the result is the same whether or not the panel is compact now. Four buttons with a
// widest text of 60 give 68 for each of two columns, 136 in all; without small buttons it is 0.
int RibbonPanel::CompactSaving() const {
    int saving = 0;
    for (QToolButton* button : smallButtons_) {
        saving = std::max(saving, button->fontMetrics().horizontalAdvance(button->text()) + 8);
    }
    // Small buttons stand in columns of three; each column narrows by its widest text.
    const int columns = (static_cast<int>(smallButtons_.size()) + kSmallRows - 1) / kSmallRows;
    return saving * columns;
}

void RibbonPanel::AddSeparator() {
    // Small items added after the line must not go into a column on its left.
    column_ = nullptr;
    columns_->addSpacing(2);
    columns_->addWidget(VerticalLine(this));
    columns_->addSpacing(2);
}

RibbonCategory::RibbonCategory(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(2, 0, 2, 0);
    layout_->setSpacing(0);
    // This stretch stays the last item and holds the panels to the left; AddPanel inserts before
    // it.
    layout_->addStretch(1);
}

RibbonPanel* RibbonCategory::AddPanel(const QString& caption) {
    auto* panel = new RibbonPanel(caption, this);
    layout_->insertWidget(layout_->count() - 1, panel);
    // The count is taken anew, so the line lands after the panel just inserted and still before
    // the stretch.
    layout_->insertWidget(layout_->count() - 1, VerticalLine(this));
    panels_.append(panel);
    return panel;
}

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ribbon"));
    // The background is left to paintEvent instead of the style sheet.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* quickRow = new QWidget(this);
    quickRow->setFixedHeight(kQuickRowHeight);
    quickAccess_ = new QHBoxLayout(quickRow);
    quickAccess_->setContentsMargins(6, 2, 6, 0);
    quickAccess_->setSpacing(1);
    quickAccess_->addStretch(1);
    layout->addWidget(quickRow);

    auto* tabRow = new QWidget(this);
    tabRow->setFixedHeight(kTabRowHeight);
    tabRow_ = new QHBoxLayout(tabRow);
    tabRow_->setContentsMargins(4, 0, 6, 0);
    tabRow_->setSpacing(2);
    appButton_ = new QToolButton(tabRow);
    appButton_->setObjectName(QStringLiteral("applicationButton"));
    appButton_->setPopupMode(QToolButton::InstantPopup);
    appButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    tabRow_->addWidget(appButton_);
    tabRow_->addSpacing(4);
    tabRowEnd_ = new QHBoxLayout;
    tabRowEnd_->setSpacing(2);
    // The row ends with this stretch and the end layout. AddCategory relies on these two being
    // last when it inserts a tab at count minus 2.
    tabRow_->addStretch(1);
    tabRow_->addLayout(tabRowEnd_);
    layout->addWidget(tabRow);

    pages_ = new QStackedWidget(this);
    pages_->setFixedHeight(kPanelHeight);
    layout->addWidget(pages_);
    // Leaves one free pixel row under the pages for the bottom border line that paintEvent draws.
    layout->addSpacing(1);

    tabs_ = new QButtonGroup(this);
    tabs_->setExclusive(true);
    // Only a user's click gets here, and it also opens a minimized ribbon; SelectCategory switches
    // the page without doing so.
    connect(tabs_, &QButtonGroup::idClicked, this, [this](int index) {
        pages_->setCurrentIndex(index);
        SetMinimized(false);
    });
}

// The minimized state is nothing but the hidden state of the page stack, which keeps its current
// page meanwhile.
void Ribbon::SetMinimized(bool minimized) {
    pages_->setHidden(minimized);
}

bool Ribbon::IsMinimized() const {
    return pages_->isHidden();
}

void Ribbon::SetApplicationMenu(const QString& label, const QString& toolTip, QMenu* menu) {
    appButton_->setText(label);
    appButton_->setToolTip(toolTip);
    // The button does not take ownership of the menu, so the caller has to keep it alive.
    appButton_->setMenu(menu);
    appButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
}

void Ribbon::AddQuickAccess(QAction* action) {
    auto* button = new QToolButton(this);
    Follow(button, action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    button->setAutoRaise(true);
    // The stretch at the end of the row stays last, and the buttons line up from the left in the
    // order added.
    quickAccess_->insertWidget(quickAccess_->count() - 1, button);
}

RibbonCategory* Ribbon::AddCategory(const QString& name) {
    auto* category = new RibbonCategory(name, pages_);
    const int index = pages_->addWidget(category);
    auto* tab = new QToolButton(this);
    tab->setObjectName(QStringLiteral("ribbonTab"));
    tab->setText(QString(name).remove(u'&'));
    tab->setCheckable(true);
    tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The page index serves as the button's id, so pages must not be reordered or removed without
    // renumbering the tabs.
    tabs_->addButton(tab, index);
    tabRow_->insertWidget(tabRow_->count() - 2, tab);
    categories_.append(category);
    // The stack shows its first page by itself, but the matching tab has to be checked here.
    if (index == 0) tab->setChecked(true);
    return category;
}

void Ribbon::AddTabRowWidget(QWidget* widget) {
    widget->setParent(this);
    tabRowEnd_->addWidget(widget);
}

void Ribbon::SelectCategory(int index) {
    // An index without a tab gives null here, and the stack ignores it as well, so the selection
    // stays as it was.
    if (QAbstractButton* tab = tabs_->button(index)) tab->setChecked(true);
    pages_->setCurrentIndex(index);
}

void Ribbon::SetColors(const RibbonColors& colors) {
    colors_ = colors;
    const QString sheet =
        QStringLiteral(R"(
        QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 1px 3px; color: %1;
                      background: transparent; }
        QToolButton:hover { background: %2; border-color: %3; }
        QToolButton:pressed, QToolButton:checked { background: %4; border-color: %3; }
        QToolButton:disabled { color: %5; }
        QToolButton#ribbonTab { padding: 2px 14px; border-radius: 0; border-top-left-radius: 4px;
                                border-top-right-radius: 4px; margin-top: 3px; }
        QToolButton#ribbonTab:checked { background: %6; border: 1px solid %3; border-bottom: 1px solid %6; }
        QToolButton#applicationButton { background: %7; color: white; font-weight: bold; padding: 2px 20px;
                                        border-radius: 0; border-top-left-radius: 4px; border-top-right-radius: 4px;
                                        margin-top: 3px; }
        QToolButton#applicationButton:hover { background: %8; }
        QLabel { color: %1; }
        QLabel#panelCaption { color: %9; }
        QCheckBox { color: %1; spacing: 4px; }
        QCheckBox:disabled, QLabel:disabled { color: %5; }
        QFrame#ribbonSeparator { background: %3; margin: 4px 0px 6px 0px; }
    )")
            .arg(colors.text.name(), colors.hover.name(), colors.border.name(), colors.hover.darker(110).name(),
                 colors.caption.lighter(130).name(), colors.panelTop.name(), colors.accent.name(),
                 colors.accent.lighter(115).name(), colors.caption.name());
    setStyleSheet(sheet);
    // The colours used in paintEvent are not part of the style sheet, so a repaint is asked for
    // explicitly.
    update();
}

// Ties a button to its action for as long as both live. The text is set once and only if empty, so
// a caller may give its own before or after; state, icon and tooltip follow every change.
void Ribbon::Follow(QToolButton* button, QAction* action) {
    auto sync = [button, action] {
        button->setEnabled(action->isEnabled());
        // Qt ignores setChecked on a button that is not checkable, so this has to come first.
        button->setCheckable(action->isCheckable());
        button->setChecked(action->isChecked());
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
    };
    if (button->text().isEmpty()) button->setText(ButtonText(action));
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &QToolButton::clicked, action, [action, sync] {
        action->trigger();
        sync();
    });
    sync();
}

void Ribbon::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPanels();
}

void Ribbon::FitPanels() {
    // As the window narrows, the small buttons of the panels lose their texts from the right, as far as needed. The
    // full width is measured once, with every text shown; what each panel saves comes from its texts' widths.
    for (RibbonCategory* category : categories_) {
        const QList<RibbonPanel*>& panels = category->Panels();
        int& full = fullWidths_[category];
        // A new map entry starts at 0, which stands for not yet measured. This runs before the
        // first SetCompact call, while the texts still count in the size hint, so the category's
        // panels should be in place by then.
        if (full == 0) full = category->sizeHint().width();
        int needed = full;
        // With a full width of 1000, a ribbon of 850 and savings of 100 and 80 from the right, the
        // need falls to 900 and then 820, so the third panel keeps its texts. Every panel is set
        // on each pass, which brings the texts back when the window widens.
        for (int i = static_cast<int>(panels.size()) - 1; i >= 0; --i) {
            const bool compact = needed > width();
            if (compact) needed -= panels[i]->CompactSaving();
            panels[i]->SetCompact(compact);
        }
    }
}

void Ribbon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The two fixed rows give 26 + 28 = 54, the first pixel row of the panel band.
    const int bandTop = kQuickRowHeight + kTabRowHeight;
    painter.fillRect(QRect(0, 0, width(), bandTop), colors_.tabRow);
    QLinearGradient band(0, bandTop, 0, height());
    band.setColorAt(0, colors_.panelTop);
    band.setColorAt(1, colors_.panelBottom);
    painter.fillRect(QRect(0, bandTop, width(), height() - bandTop), band);
    painter.setPen(colors_.border);
    // The line runs along the last pixel row of the tabs. Child widgets paint over it, and the
    // checked tab's bottom border has the band's top colour, so that tab seems to open into its
    // panels.
    painter.drawLine(0, bandTop - 1, width(), bandTop - 1);
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace tv::shell
