// The command table: every command's text, shortcut and icon, and the dispatch of its handlers.
#include "host/shell/commands.h"

#include "host/shell/glyph_icon.h"

#include <QRegularExpression>

namespace tv::shell {
namespace {

// One tile colour for each family of commands, so that the ribbon reads by colour as well as by glyph.
const QColor kFile{0x2b, 0x67, 0xb4};
const QColor kClipboard{0xc7, 0x7c, 0x12};
const QColor kProject{0x2e, 0x8b, 0x3e};
const QColor kAlign{0x13, 0x87, 0x8f};
const QColor kView{0x7a, 0x4d, 0xb0};
const QColor kMode{0x4a, 0x55, 0xa8};
const QColor kExchange{0x9a, 0x5b, 0x2f};
const QColor kConfig{0x55, 0x65, 0x78};
const QColor kHelpTile{0x6b, 0x6b, 0x6b};

QList<QKeySequence> Keys(std::initializer_list<const char*> keys) {
    QList<QKeySequence> list;
    for (const char* key : keys)
        list.append(QKeySequence(QString::fromLatin1(key)));
    return list;
}

std::vector<CommandInfo> BuildInfos() {
    using K = CommandKind;
    return {
        {kFileNew, "&Новая страница", Keys({"Ctrl+N"}), "🗋", kFile},
        {kFileOpen, "&Открыть...", Keys({"Ctrl+O"}), "📂", kFile},
        {kMergeProjects, "Объединить проекты", {}, "⧉", kFile},
        {kFileSave, "&Сохранить", Keys({"Ctrl+S"}), "💾", kFile},
        {kFileSaveAs, "Сохранить &Как...", {}, "🖫", kFile},
        {kCloseAllWindows, "Закрыть все окна", {}, "🗙", kFile},
        {kExit, "&Выход", {}, "⏻", kFile},
        {kAppExit, "В&ыйти из программы", {}, "⎋", kFile},
        {kPrint, "Печать...", Keys({"Ctrl+P"}), "🖶", kFile},
        {kPaste, "&Вставить", Keys({"Ctrl+V", "Shift+Ins"}), "📋", kClipboard},
        {kCopy, "Копировать", Keys({"Ctrl+C", "Ctrl+Ins"}), "⎘", kClipboard},
        {kSelectAll, "Выделить все", {}, "▣", kClipboard},
        {kCut, "Вырезать", Keys({"Shift+Del", "Ctrl+X"}), "✂", kClipboard},
        {kUndo, "Отменить", Keys({"Alt+Backspace", "Ctrl+Z"}), "↶", kClipboard},
        {kOperatorInterface, "Интерфейс оператора", Keys({"F6"}), "🖥", kProject},
        {kRunProject, "Запустить проект", Keys({"F5"}), "▶", kProject},
        {kCompileProgram, "Cкомпилировать в *.EXE", {}, "⚙", kProject, K::Check},
        {kSaveConfigOnClose, "Автосохранение параметов", {}, "⟳", kProject, K::Check},
        {kAsDialog, "Как диалоговое окно", {}, "🗔", kProject, K::Check},
        {kDialogWidth, "CX", {}, "↔", kProject, K::Edit},
        {kDialogHeight, "CY ", {}, "↕", kProject, K::Edit},
        {kAsFullWindow, "Как FullWindow", {}, "⛶", kProject, K::Check},
        {kAlignLeft, "По левому краю", Keys({"Ctrl+T"}), "⇤", kAlign},
        {kAlignVerticalCentre, "По центру вертикально", Keys({"Ctrl+G"}), "⇹", kAlign},
        {kAlignRight, "По правому краю", Keys({"Ctrl+B"}), "⇥", kAlign},
        {kAlignTop, "По верхней кромке", Keys({"Ctrl+U"}), "⤒", kAlign},
        {kAlignHorizontalCentre, "По центру горизонтально", Keys({"Ctrl+J"}), "⇳", kAlign},
        {kAlignBottom, "По нижней кромке", Keys({"Ctrl+M"}), "⤓", kAlign},
        {kSameWidth, "По ширине", Keys({"Ctrl+I"}), "⬌", kAlign},
        {kSameHeight, "По высоте", Keys({"Ctrl+K"}), "⬍", kAlign},
        {kSpaceHorizontally, "Равнение по горизонтали", {}, "⋯", kAlign},
        {kSpaceVertically, "Равнение по вертикали", {}, "⋮", kAlign},
        {kAutoScale, "Автомасштаб", {}, "🔍", kAlign},
        {kShowStatusBar, "Строка состояния", {}, "▁", kView, K::Check},
        {kShowPalette, "Перечень компонентов ВП", {}, "▦", kView, K::Check},
        {kShowProperties, "Настраиваемые свойства", {}, "🔧", kView, K::Check},
        {kShowProjectTree, "Список добавленных компонентов", {}, "🗂", kView, K::Check},
        {kShowWatch, "Окно отладки", {}, "👁", kView, K::Check},
        {kScrollBarsWhileRunning, "Видимость полос прокрутки при запущенном проекте", {}, "⇕", kView, K::Check},
        {kFullScreenProgram, "Полноэкранный режим программы", {}, "⤢", kMode, K::Check},
        {kFullScreenPage, "Полноэкранный режим (постранично)", {}, "🗐", kMode, K::Check},
        {kGridLinkage, "Включить привязку  к сетке", {}, "⊞", kMode, K::Check},
        {kOpcTags, "Теги OPC", {}, "🏷", kExchange},
        {kProjectConfiguration, "Конфигурация проекта", {}, "🛠", kConfig},
        {kSaveConfiguration, "Сохранить текущую конфигурацию", {}, "📥", kConfig},
        {kCheckConfiguration, "Проверка конфигурации", {}, "✔", kConfig, K::Check},
        {kNextPage, "Следующая страница", Keys({"Tab"}), "⤳", kMode},
        {kNextPane, "Следующая область", Keys({"F10"}), "⏭", kMode},
        {kPreviousPane, "Предыдущая область", Keys({"F9"}), "⏮", kMode},
        {kHelp, "Справка", Keys({"F1"}), "?", kHelpTile},
        {kAbout, "О программе", {}, "ℹ", kHelpTile},
        {kLookXp1, "Win XP-Style 1", {}, "◐", QColor(0x31, 0x6a, 0xc5), K::Radio},
        {kLookXp2, "Win XP-Style 2", {}, "◑", QColor(0x84, 0x7c, 0x6a), K::Radio},
        {kLookWindows7, "Windows 7", {}, "◒", QColor(0x3a, 0x7b, 0xc8), K::Radio},
        {kLookOfficeBlue, "Office 2007 (&Голубые тона)", {}, "◓", QColor(0x1f, 0x5f, 0xa8), K::Radio},
        {kLookOfficeBlack, "Office 2007 (&Темные тона)", {}, "◔", QColor(0x35, 0x35, 0x38), K::Radio},
        {kLookOfficeSilver, "Office 2007 (&Серебристый цвет)", {}, "◕", QColor(0x7a, 0x86, 0x96), K::Radio},
        {kLookOfficeAqua, "Office 2007 (&Цвет морской волны)", {}, "◍", QColor(0x2e, 0x8b, 0x9a), K::Radio},
    };
}

}  // namespace

const std::vector<CommandInfo>& CommandInfos() {
    static const std::vector<CommandInfo> infos = BuildInfos();
    return infos;
}

const CommandInfo* FindCommandInfo(int id) {
    for (const CommandInfo& info : CommandInfos()) {
        if (info.id == id) return &info;
    }
    return nullptr;
}

QString PlainText(const QString& text) {
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    while (plain.endsWith(u'.'))
        plain.chop(1);
    return plain.trimmed();
}

CommandTable::CommandTable(QObject* parent) : QObject(parent) {
    for (const CommandInfo& info : CommandInfos()) {
        auto* action = new QAction(GlyphIcon(info.glyph, info.tile), info.text, this);
        action->setShortcuts(info.keys);
        action->setCheckable(info.kind == CommandKind::Check || info.kind == CommandKind::Radio);
        action->setData(info.id);
        QString tip = PlainText(info.text);
        if (!info.keys.isEmpty())
            tip += QStringLiteral(" (%1)").arg(info.keys.first().toString(QKeySequence::NativeText));
        action->setToolTip(tip);
        action->setStatusTip(tip);
        connect(action, &QAction::triggered, this, [this, id = info.id] { Execute(id); });
        actions_[info.id] = action;
    }
}

QAction* CommandTable::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CommandTable::OnCommand(int id, Handler handler) {
    handlers_[id] = std::move(handler);
}

void CommandTable::OnUpdate(int id, Updater updater) {
    updaters_[id] = std::move(updater);
}

bool CommandTable::Execute(int id) {
    QAction* action = Action(id);
    if (action == nullptr || !action->isEnabled()) return false;
    auto it = handlers_.find(id);
    if (it != handlers_.end()) {
        it->second();
    } else {
        emit notYetAvailable(
            QStringLiteral("Команда «%1» будет доступна в следующей версии программы.").arg(PlainText(action->text())));
    }
    UpdateAll();
    return true;
}

void CommandTable::UpdateAll() {
    for (auto& [id, updater] : updaters_) {
        if (QAction* action = Action(id)) updater(*action);
    }
}

}  // namespace tv::shell
