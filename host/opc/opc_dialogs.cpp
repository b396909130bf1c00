// The tag browser, the connection dialog and the RPC ping.
#include "host/opc/opc_dialogs.h"

#include "host/shell/glyph_icon.h"
#include "host/treelist/tree_list.h"
#include "platform/files/numbers.h"
#include "platform/window/questions.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace tv::opc {
namespace {

// Builds the texts and windows through which a user connects OPC servers, walks their tags and
// tests whether a computer answers. The browser's connect button runs the connection dialog, which
// adds the server to the client's table; on success the browser appends a top node whose item data
// is an index into its own list of host and ProgID pairs. Later steps climb from a node to that
// top node, look up the pair and ask the client for the live server. Children are read from the
// server when a node is first expanded, and the four text functions format their cells. Activation
// tests and browsing run directly in the GUI handlers, so the windows wait until the server
// answers.
const QColor kOpcTile(0x2E, 0x7D, 0x5B);
const QString kCannotConnect = QStringLiteral("Can't connect to server.");

// Shows one message with an OK button through the current Questions object, under the program's
// title. The owner is accepted but not passed on.
void Tell(QWidget* owner, const QString& text, Icon icon = Icon::Error) {
    (void)owner;
    Questions::Current().Message(0, text, QStringLiteral("TALVANE"), Buttons::Ok, icon);
}

// Turns the screen's logical DPI into a factor for pixel sizes given at 96 DPI: 144 DPI gives 1.5,
// so a 20 pixel row becomes 30. A widget without a screen uses the primary one, and with no screen
// at all the factor is 1.
double Scale(const QWidget* widget) {
    const QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

}  // namespace

// --- cells --------------------------------------------------------------------------------------------------------

QString ValueTypeText(const Variant& value) {
    // A type without a name in this list still gets a readable cell, its numeric code.
    switch (value.Type()) {
        case VarType::Empty:
            return QStringLiteral("VT_EMPTY");
        case VarType::I2:
            return QStringLiteral("VT_I2");
        case VarType::I4:
            return QStringLiteral("VT_I4");
        case VarType::R4:
            return QStringLiteral("VT_R4");
        case VarType::R8:
            return QStringLiteral("VT_R8");
        case VarType::BStr:
            return QStringLiteral("VT_BSTR");
        case VarType::Bool:
            return QStringLiteral("VT_BOOL");
        case VarType::UI2:
            return QStringLiteral("VT_UI2");
        case VarType::UI4:
            return QStringLiteral("VT_UI4");
        default:
            return QString::number(static_cast<int>(value.Type()));
    }
}

QString ValueText(const Variant& value) {
    switch (value.Type()) {
        case VarType::Empty:
            return QStringLiteral("-");
        case VarType::I2:
        case VarType::I4:
        case VarType::UI2:
        case VarType::UI4:
            // All four integer types go through a 64-bit integer, so that an unsigned 32-bit value
            // such as 4294967295 keeps its sign and size. A failed conversion gives an empty cell.
            return value.ChangeType(VarType::I8) ? QString::number(*value.ChangeType(VarType::I8)->Get<std::int64_t>())
                                                 : QString();
        case VarType::R4:
        case VarType::R8:
            return FormatFixed(value.ToDouble().value_or(0));
        case VarType::BStr:
            return *value.Get<QString>();
        case VarType::Bool:
            // An automation boolean stores true as -1, with all bits set, and the comparison is
            // with exactly that raw value.
            return value.Get<VBool>()->raw == -1 ? QStringLiteral("true") : QStringLiteral("false");
        // Types that have no text form here leave the value cell empty, while the type cell still
        // shows their code.
        default:
            return QString();
    }
}

QString QualityText(std::int32_t quality) {
    // The ranges follow the two top bits of the quality byte: 0 to 63, 64 to 191 and from 192 up.
    // So 24 reads as bad and 192 as good. A number outside the ranges, such as the -1 that
    // FillCells passes for a quality it can't convert, gives an empty text.
    if (quality >= 0 && quality <= 63) return QStringLiteral("BAD (%1)").arg(quality);
    if (quality >= 64 && quality <= 191) return QStringLiteral("UNCERTAN (%1)").arg(quality);
    if (quality >= 192 && quality <= 254) return QStringLiteral("GOOD (%1)").arg(quality);
    return QString();
}

QString TimeStampText(const Variant& stamp) {
    // Empty when the value can't be converted to a number. The test below checks this before it
    // reads the number, and rejects NaN and infinity before they could reach the rounding.
    const auto days = stamp.ToDouble();
    // The range of dates that the system converts: the years 100 to 9999.
    if (!days || !std::isfinite(*days) || *days < -657434.0 || *days >= 2958466.0)
        return QStringLiteral("Invalid DateTime");
    // Plain calendar arithmetic: no zone, so no daylight-saving or historical offset moves the time shown.
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // The whole part counts days and the fraction is the time of day: 45000.5 is 45000 days and
    // 43200000 ms after the origin, shown as 2023.03.15 12:00:00. Rounding to the nearest
    // millisecond keeps a fraction that falls a hair short of a full second from showing the
    // second before.
    const QDateTime time = origin.addMSecs(static_cast<qint64>(std::llround(*days * 86400000.0)));
    if (!time.isValid()) return QStringLiteral("Invalid DateTime");
    return time.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

// --- the connection dialog ----------------------------------------------------------------------------------------

COPCConnectDlg::COPCConnectDlg(OpcClient& client, QWidget* parent)
    : QDialog(parent),
      client_(client),
      hostBox_(new QComboBox(this)),
      serverBox_(new QComboBox(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QStringLiteral("Connect to OPC server"));
    // Both boxes take free text. NoInsert keeps Enter from adding the typed text to the list, and
    // both signals are connected so that typing and picking an entry update the OK button alike.
    for (QComboBox* box : {hostBox_, serverBox_}) {
        box->setEditable(true);
        box->setMinimumWidth(260);
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box, &QComboBox::editTextChanged, this, &COPCConnectDlg::TextsChanged);
        connect(box, &QComboBox::currentIndexChanged, this, &COPCConnectDlg::TextsChanged);
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("<HOST NAME>"), hostBox_);
    form->addRow(QStringLiteral("<OPC SERVER NAME>"), serverBox_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &COPCConnectDlg::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &COPCConnectDlg::reject);
    setTabOrder(hostBox_, serverBox_);
    setTabOrder(serverBox_, OkButton());
    setTabOrder(OkButton(), buttons_->button(QDialogButtonBox::Cancel));
    OkButton()->setDefault(true);
    // Both boxes start empty, so this first call disables OK until each has a text.
    TextsChanged();
}

QPushButton* COPCConnectDlg::OkButton() const {
    return buttons_->button(QDialogButtonBox::Ok);
}

// Copies the trimmed texts into the fields that Host() and ProgId() return, so the caller still
// reads them after the dialog has closed. Text made only of blanks counts as empty.
void COPCConnectDlg::TextsChanged() {
    host_ = hostBox_->currentText().trimmed();
    progId_ = serverBox_->currentText().trimmed();
    OkButton()->setEnabled(!host_.isEmpty() && !progId_.isEmpty());
}

void COPCConnectDlg::Refuse() {
    Tell(this, kCannotConnect);
}

void COPCConnectDlg::accept() {
    // Reads the boxes once more, so that the host and ProgID used below are exactly those on
    // screen.
    TextsChanged();
    if (host_.isEmpty() || progId_.isEmpty()) return;  // Enter while OK is disabled
    // Qt keeps override cursors on a stack, so this call needs its matching restore. The restore
    // comes before any message is shown, so the wait cursor does not stay over the message box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool activates = hr::Succeeded(TestRemoteActivation(host_));
    // The activation test comes first: when it fails, AddServer is not called and the client's
    // table stays untouched.
    const OpcClient::AddResult result = activates ? client_.AddServer(host_, progId_) : OpcClient::AddResult::Failed;
    QApplication::restoreOverrideCursor();
    // Only a new connection closes the dialog as accepted, which is what makes the browser add a
    // node. After any other result it stays open with its texts, so the user can correct them and
    // try again.
    if (result == OpcClient::AddResult::Connected) {
        // The qualified name is needed: a plain accept() would call this override again without
        // end.
        QDialog::accept();
        return;
    }
    if (result == OpcClient::AddResult::AlreadyConnected)
        Tell(this,
             QStringLiteral("Сервер ") + progId_ + QStringLiteral(" на хосте ") + host_ +
                 QStringLiteral(" уже подключен."),
             Icon::Information);
    Refuse();
}

// --- the RPC ping -------------------------------------------------------------------------------------------------

CRpcPingDlg::CRpcPingDlg(QWidget* parent)
    : QDialog(parent),
      computer_(new QLineEdit(this)),
      timeout_(new QLineEdit(QStringLiteral("500"), this)),
      statusIcon_(new QLabel(this)),
      status_(new QLabel(QStringLiteral("Статус не определён"), this)),
      details_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("RPC пинг"));
    setWindowIcon(shell::GlyphIcon(QStringLiteral("⇆"), kOpcTile));
    // The edit field is the validator's parent and deletes it.
    timeout_->setValidator(new QIntValidator(0, 600000, timeout_));
    details_->setReadOnly(true);
    details_->setMinimumSize(360, 70);
    statusIcon_->setFixedSize(16, 16);
    auto* check = new QPushButton(QStringLiteral("Проверить"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    // Enter in one of the edit fields then starts the check.
    check->setDefault(true);
    connect(check, &QPushButton::clicked, this, &CRpcPingDlg::OnCheck);
    connect(close, &QPushButton::clicked, this, &CRpcPingDlg::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Имя компьютера"), computer_);
    form->addRow(QStringLiteral("Время ожидания, мс"), timeout_);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(statusIcon_);
    statusRow->addWidget(status_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(check);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(statusRow);
    layout->addWidget(details_);
    layout->addLayout(buttons);
    setTabOrder(computer_, timeout_);
    setTabOrder(timeout_, check);
    setTabOrder(check, close);
    setTabOrder(close, details_);
}

// Tries the activation on the GUI thread and shows its outcome in three places: the status word,
// the icon and the result code with its text. The window doesn't respond until the call returns.
void CRpcPingDlg::OnCheck() {
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The time-out is shown and read; the activation has none of its own.
    const QString computer = computer_->text().trimmed();
    const Result result = TestRemoteActivation(computer);
    reachable_ = hr::Succeeded(result);
    status_->setText(reachable_ ? QStringLiteral("Доступен") : QStringLiteral("Недоступен"));
    statusIcon_->setPixmap(
        shell::GlyphIcon(reachable_ ? QStringLiteral("✔") : QStringLiteral("✖"), reachable_ ? kOpcTile : Qt::darkRed)
            .pixmap(16, 16));
    // The code is padded to eight hex digits, put in capitals and given back its small x:
    // 0x800706BA passes through "0x800706ba: %2" and "0X800706BA: %2" to "0x800706BA: %2". The
    // error text is inserted last, so that neither the capitals nor the replacement change it.
    details_->setPlainText(QStringLiteral("0x%1: %2")
                               .arg(static_cast<std::uint32_t>(result), 8, 16, QChar(u'0'))
                               .toUpper()
                               .replace(QStringLiteral("0X"), QStringLiteral("0x"))
                               .arg(ErrorText(result)));
    QApplication::restoreOverrideCursor();
    busy_ = false;
}

// --- the tag browser ----------------------------------------------------------------------------------------------

COPCTagsTreeListDlg::COPCTagsTreeListDlg(OpcClient& client, TagActions actions, QWidget* parent)
    : QDialog(parent),
      client_(client),
      actions_(std::move(actions)),
      connect_(new QPushButton(shell::GlyphIcon(QStringLiteral("⏚"), kOpcTile), QStringLiteral("Подключиться"), this)),
      disconnect_(
          new QPushButton(shell::GlyphIcon(QStringLiteral("✂"), kOpcTile), QStringLiteral("Отключиться"), this)),
      ping_(new QPushButton(shell::GlyphIcon(QStringLiteral("⇆"), kOpcTile), QStringLiteral("RPC PING"), this)) {
    using namespace treelist;
    // The browser stays open beside the other windows, so a run start can rebuild the client's
    // table while nodes are shown; DropStaleNodes exists for that case.
    setModal(false);
    setWindowTitle(QStringLiteral("Просмотр тегов OPC-серверов"));
    tree_ = new CTreeListCtrl(this, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT);
    tree_->setFrameShape(QFrame::StyledPanel);
    tree_->setFocusPolicy(Qt::StrongFocus);
    // The column numbers are fixed in FillCells: 0 holds the tree, 1 the value, 2 the type, 3 the
    // quality and 4 the time stamp. Moving a column here means changing the numbers there.
    tree_->InsertColumn(0, QStringLiteral("Дерево"), HDF_LEFT, 500);
    tree_->InsertColumn(1, QStringLiteral("Значение"), HDF_LEFT, 80);
    tree_->InsertColumn(2, QStringLiteral("Тип"), HDF_LEFT, 100);
    tree_->InsertColumn(3, QStringLiteral("Качество"), HDF_LEFT, 140);
    tree_->InsertColumn(4, QStringLiteral("Временная метка"), HDF_LEFT, 140);
    tree_->SetExtendedStyle(TLCS_CELLLINES | TLCS_CELLCURSOR, TLCS_CELLLINES | TLCS_CELLCURSOR);
    const double scale = Scale(this);
    tree_->SetItemHeight(static_cast<int>(std::lround(20 * scale)));
    const int icon = static_cast<int>(std::lround(16 * scale));
    tree_->setIconSize(QSize(icon, icon));
    // The order must match the Image enum, server 0, branch 1, item 2, because nodes store these
    // positions as their image. The image also tells the commands what kind of node they have.
    tree_->SetImageList(ImageKind::Normal, {shell::GlyphIcon(QStringLiteral("🖧"), kOpcTile),
                                            shell::GlyphIcon(QStringLiteral("📁"), QColor(0xB0, 0x8A, 0x2E)),
                                            shell::GlyphIcon(QStringLiteral("🏷"), QColor(0x3A, 0x6E, 0xA5))});

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {connect_, disconnect_, ping_}) {
        // Buttons in a dialog are auto-default, so Enter pressed elsewhere in the window could
        // click one of them. This turns that off.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    // The tree takes the client area less 4 pixels at the sides and the bottom and the button row at the top.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(tree_, 1);
    setTabOrder(connect_, disconnect_);
    setTabOrder(disconnect_, ping_);
    setTabOrder(ping_, tree_);

    connect(connect_, &QPushButton::clicked, this, &COPCTagsTreeListDlg::OnConnect);
    connect(disconnect_, &QPushButton::clicked, this, &COPCTagsTreeListDlg::OnDisconnect);
    connect(ping_, &QPushButton::clicked, this, &COPCTagsTreeListDlg::OnRpcPing);
    // The notice is checked for the expand action, so collapsing a node doesn't query the server.
    connect(tree_, &CTreeListCtrl::itemExpanding, this, [this](TreeListNotice& notice) {
        if (notice.action == TVE_EXPAND) ExpandNode(notice.item);
    });
    // The notice gives the point in viewport coordinates, while the menu opens at a global
    // position.
    connect(tree_, &CTreeListCtrl::itemRightClicked, this, [this](TreeListNotice& notice) {
        OnRightClick(notice.item, tree_->viewport()->mapToGlobal(notice.point));
    });
    // Esc hides the browser also while the tree has the keyboard, which keeps the key for itself otherwise.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works while the dialog or one of its child widgets has the focus.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &COPCTagsTreeListDlg::reject);
    resize(1060, 680);
}

COPCTagsTreeListDlg::~COPCTagsTreeListDlg() = default;

// Finds the host and ProgID for any node below or at a server node. The climb to the top comes
// first because only top nodes are given item data. Node 0 or an index outside the list gives
// null; the returned pointer stays valid when servers are added later, since appending to a deque
// does not move its elements.
const COPCTagsTreeListDlg::NodeServer* COPCTagsTreeListDlg::ServerOfNode(TreeItem node) {
    const TreeItem top = ServerNodeOf(node);
    if (top == 0) return nullptr;
    const std::int32_t data = tree_->GetItemData(top);
    if (data < 0 || static_cast<std::size_t>(data) >= nodes_.size()) return nullptr;
    return &nodes_[static_cast<std::size_t>(data)];
}

// Climbs until a node has no parent; a server node returns itself, and 0 returns 0.
TreeItem COPCTagsTreeListDlg::ServerNodeOf(TreeItem node) {
    if (node == 0) return 0;
    for (TreeItem parent = tree_->GetParentItem(node); parent != 0; parent = tree_->GetParentItem(node))
        node = parent;
    return node;
}

// Collects the texts from the node upwards and stops before the server node, whose text is a label
// and not part of the address. For a server node over Area1, Pump and Speed, the last gives
// "Area1.Pump.Speed", and the server node itself gives an empty path.
QString COPCTagsTreeListDlg::NodePath(TreeItem node) {
    QStringList parts;
    for (; node != 0 && tree_->GetParentItem(node) != 0; node = tree_->GetParentItem(node))
        parts.prepend(tree_->GetItemText(node, 0));
    return parts.join(u'.');
}

TreeItem COPCTagsTreeListDlg::AddServerNode(const QString& host, const QString& progId) {
    using namespace treelist;
    // Entries are only appended, and deleting a node leaves its entry in place, so the indexes
    // held by other nodes stay right. With servers at 0 and 1, disconnecting the first and
    // connecting a third gives the new node index 2.
    nodes_.push_back({host, progId});
    TreeInsert insert;
    insert.parent = TVI_ROOT;
    insert.insertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.text = progId + QStringLiteral(" (") + host + u')';
    insert.item.image = insert.item.selectedImage = kServerImage;
    insert.item.lParam = static_cast<std::int32_t>(nodes_.size() - 1);
    // Claims children before any are known, so that the node gets an expand button; the first
    // expansion then fetches them.
    insert.item.children = 1;
    return tree_->InsertItem(insert);
}

void COPCTagsTreeListDlg::OnConnect() {
    COPCConnectDlg dialog(client_, this);
    if (dialog.exec() == QDialog::Accepted) AddServerNode(dialog.Host(), dialog.ProgId());
}

// Acts only on a selected server node; with a branch, an item or nothing selected it does nothing.
void COPCTagsTreeListDlg::OnDisconnect() {
    using namespace treelist;
    const TreeItem node = tree_->GetSelectedItem();
    if (node == 0) return;
    TreeItemData data;
    data.mask = TVIF_HANDLE | TVIF_IMAGE;
    data.item = node;
    if (!tree_->GetItem(data) || data.image != kServerImage || tree_->GetParentItem(node) != 0) return;
    // The answer is ignored on purpose of the flow: the node is deleted below even when the table
    // no longer holds the server. The record is looked up before that, while the node still exists
    // to lead to it.
    if (const NodeServer* server = ServerOfNode(node)) client_.RemoveServer(server->host, server->progId);
    tree_->DeleteItem(node);
}

void COPCTagsTreeListDlg::OnRpcPing() {
    CRpcPingDlg dialog(this);
    dialog.exec();
}

void COPCTagsTreeListDlg::DropStaleNodes() {
    for (TreeItem node = tree_->GetRootItem(); node != 0;) {
        // The next sibling is taken before the node may be deleted, because a deleted node can't
        // be asked for it.
        const TreeItem next = tree_->GetNextSiblingItem(node);
        const NodeServer* server = ServerOfNode(node);
        // The test is by host and ProgID, not by object. A server that the rebuilt table holds
        // again under the same names, with an interface, keeps its node and its children.
        if (server == nullptr || client_.ServerOf(server->host, server->progId) == nullptr) tree_->DeleteItem(node);
        node = next;
    }
}

void COPCTagsTreeListDlg::ExpandNode(TreeItem node) {
    using namespace treelist;
    // Existing children mean that the node was filled before, so nothing is added twice. A node
    // that got no children, because it is empty or a call failed, is queried again at its next
    // expansion.
    if (node == 0 || tree_->GetChildItem(node) != 0) return;
    const NodeServer* record = ServerOfNode(node);
    if (record == nullptr) return;
    // The shared pointer held here keeps the server object alive until the browsing ends, even if
    // the client's table lets go of it meanwhile.
    const std::shared_ptr<Server> server = client_.ServerOf(record->host, record->progId);
    if (server == nullptr) return;
    const QString path = NodePath(node);
    // Appends one child in the order the server lists the names. The last argument decides whether
    // it gets an expand button: branches do, leaves don't. No item data is set, which is why
    // lookups start from the top node.
    const auto add = [&](const QString& name, int image, bool button) {
        TreeInsert insert;
        insert.parent = node;
        insert.insertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
        insert.item.text = name;
        insert.item.image = insert.item.selectedImage = image;
        insert.item.children = button ? 1 : 0;
        return tree_->InsertItem(insert);
    };
    // Browsing works from a current position kept by the server object, and the names and item ids
    // asked for next are relative to it. If the position can't be set, the node stays empty.
    if (hr::Failed(server->BrowseTo(path))) return;
    std::vector<QString> names;
    if (hr::Succeeded(server->BrowseNames(BrowseType::Branch, names))) {
        for (const QString& name : names) {
            QString itemId;
            // A name that the server can't turn into an item id is skipped, a branch included, and
            // the rest of the list goes on.
            if (hr::Failed(server->GetItemId(name, itemId))) continue;
            const std::uint32_t type[] = {property::kDataType};
            std::vector<Variant> values;
            std::vector<Result> errors;
            // A branch that is an item as well carries its own cells.
            const bool isItem = hr::Succeeded(server->GetItemProperties(itemId, type, values, errors)) &&
                                !errors.empty() && hr::Succeeded(errors[0]);
            const TreeItem child = add(name, isItem ? kItemImage : kBranchImage, true);
            if (isItem) FillCells(child, *server, itemId);
        }
    }
    // Sets the position again so that the leaves are listed from this node, whatever the calls for
    // the branches left behind. The name list is emptied as well, since it is used for both
    // passes.
    if (hr::Failed(server->BrowseTo(path))) return;
    names.clear();
    if (hr::Succeeded(server->BrowseNames(BrowseType::Leaf, names))) {
        for (const QString& name : names) {
            QString itemId;
            if (hr::Failed(server->GetItemId(name, itemId))) continue;
            FillCells(add(name, kItemImage, false), *server, itemId);
        }
    }
}

// Reads four properties in one call and writes those that succeeded into the cells. The cells are
// a snapshot from the moment of expansion; they are not refreshed afterwards.
void COPCTagsTreeListDlg::FillCells(TreeItem node, Server& server, const QString& itemId) {
    // The order of the ids fixes the indexes used below: 1 is the value, 2 the quality and 3 the
    // time stamp. The size checks guard these indexes against a shorter answer.
    const std::uint32_t ids[] = {property::kDataType, property::kValue, property::kQuality, property::kTimeStamp};
    std::vector<Variant> values;
    std::vector<Result> errors;
    if (hr::Failed(server.GetItemProperties(itemId, ids, values, errors)) || values.size() < 4 || errors.size() < 4)
        return;
    // Each property has its own result, so one that the server refuses leaves its cell blank
    // without affecting the others. The type cell shows the type of the value received, not the
    // separate data type property.
    if (hr::Succeeded(errors[1])) {
        tree_->SetItemText(node, ValueTypeText(values[1]), 2);
        tree_->SetItemText(node, ValueText(values[1]), 1);
    }
    if (hr::Succeeded(errors[2])) tree_->SetItemText(node, QualityText(values[2].ToInt32().value_or(-1)), 3);
    if (hr::Succeeded(errors[3])) tree_->SetItemText(node, TimeStampText(values[3]), 4);
}

void COPCTagsTreeListDlg::OnRightClick(TreeItem node, QPoint global) {
    using namespace treelist;
    TreeItemData data;
    data.mask = TVIF_HANDLE | TVIF_IMAGE;
    data.item = node;
    // Only nodes with the item image get the menu. That includes a branch that is an item too,
    // since ExpandNode gave it that image, and leaves out servers and plain branches.
    if (node == 0 || !tree_->GetItem(data) || data.image < kItemImage) return;
    // The commands work on the selected node, so the clicked one must be selected before the menu
    // opens.
    tree_->SelectItem(node);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Добавить тег"), this, [this] { OnCommand(kAddTag); });
    menu.addAction(QStringLiteral("Изменить тег"), this, [this] { OnCommand(kChangeTag); });
    // Runs until the menu closes, so the menu can live on the stack.
    menu.exec(global);
}

void COPCTagsTreeListDlg::OnCommand(int command) {
    using namespace treelist;
    const TreeItem node = tree_->GetSelectedItem();
    TreeItemData data;
    data.mask = TVIF_HANDLE | TVIF_IMAGE;
    data.item = node;
    // The checks of the right click are repeated because this method is public and can be called
    // without the menu.
    if (node == 0 || !tree_->GetItem(data) || data.image < kItemImage) return;
    const NodeServer* server = ServerOfNode(node);
    if (server == nullptr) return;
    // The names are copied into members, so the actions get references to these copies and not to
    // the node list.
    lastHost_ = server->host;
    lastProgId_ = server->progId;
    const QString path = NodePath(node);
    // Either action may be unset, and calling an empty std::function would throw. The path names
    // the item below its server, and whether the action succeeded is not looked at here.
    if (command == kAddTag && actions_.addTag) actions_.addTag(lastHost_, lastProgId_, path);
    if (command == kChangeTag && actions_.changeTag) actions_.changeTag(lastHost_, lastProgId_, path);
}

}  // namespace tv::opc
