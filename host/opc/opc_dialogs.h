// The OPC windows of the program: the tag browser, which lists the servers connected through it and walks their
// address spaces; the connection dialog, in which a host and a server ProgID are entered; and the RPC ping, which
// tells whether the server list of a computer can be activated.
#pragma once

#include "host/opc/opc_client.h"

#include <QDialog>

#include <deque>
#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tv {
class CTreeListCtrl;
using TreeItem = std::uint32_t;
}  // namespace tv

namespace tv::opc {

// The texts of an item's cells.
QString ValueTypeText(const Variant& value);
QString ValueText(const Variant& value);
QString QualityText(std::int32_t quality);
// A time stamp property (days since 30 December 1899) as "yyyy.MM.dd HH:mm:ss", or "Invalid DateTime".
QString TimeStampText(const Variant& stamp);

class COPCConnectDlg final : public QDialog {
    Q_OBJECT
public:
    COPCConnectDlg(OpcClient& client, QWidget* parent);

    QString Host() const { return host_; }
    QString ProgId() const { return progId_; }

    void accept() override;

    QComboBox* HostBox() const { return hostBox_; }
    QComboBox* ServerBox() const { return serverBox_; }
    QPushButton* OkButton() const;

private:
    void TextsChanged();
    void Refuse();

    OpcClient& client_;
    QComboBox* hostBox_;
    QComboBox* serverBox_;
    QDialogButtonBox* buttons_;
    QString host_, progId_;
};

class CRpcPingDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CRpcPingDlg(QWidget* parent);

    // "Проверить": activates the server list on the computer and shows the result.
    void OnCheck();

    QLineEdit* ComputerEdit() const { return computer_; }
    QLineEdit* TimeoutEdit() const { return timeout_; }
    QLabel* StatusLabel() const { return status_; }
    QPlainTextEdit* DetailsEdit() const { return details_; }

private:
    QLineEdit* computer_;
    QLineEdit* timeout_;
    QLabel* statusIcon_;
    QLabel* status_;
    QPlainTextEdit* details_;
    bool busy_ = false;
    bool reachable_ = false;
};

// What the browser's menu commands do with the project: a new OPC input component for an item, or the first
// selected one changed to it. Each answers whether it did.
struct TagActions {
    std::function<bool(const QString& host, const QString& progId, const QString& itemId)> addTag;
    std::function<bool(const QString& host, const QString& progId, const QString& itemId)> changeTag;
};

class COPCTagsTreeListDlg final : public QDialog {
    Q_OBJECT
public:
    enum Image { kServerImage = 0, kBranchImage = 1, kItemImage = 2 };
    enum Command { kAddTag = 32874, kChangeTag = 32891 };

    COPCTagsTreeListDlg(OpcClient& client, TagActions actions, QWidget* parent);
    ~COPCTagsTreeListDlg() override;

    CTreeListCtrl& Tree() const { return *tree_; }

    // The connect button: the connection dialog, and a node for the server it connected.
    void OnConnect();
    // Adds the node of a connected server, as the connect button does after its dialog.
    TreeItem AddServerNode(const QString& host, const QString& progId);
    void OnDisconnect();
    void OnRpcPing();
    // Fills a node's children from its server's address space, once.
    void ExpandNode(TreeItem node);
    // The menu commands on the selected item node.
    void OnCommand(int command);
    // The dotted path of a node below its server node.
    QString NodePath(TreeItem node);
    // Drops the nodes of servers that the table no longer holds (a run start rebuilds it).
    void DropStaleNodes();

private:
    struct NodeServer {
        QString host, progId;
    };
    const NodeServer* ServerOfNode(TreeItem node);
    TreeItem ServerNodeOf(TreeItem node);
    void FillCells(TreeItem node, Server& server, const QString& itemId);
    void OnRightClick(TreeItem node, QPoint global);

    OpcClient& client_;
    TagActions actions_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    QPushButton* ping_;
    CTreeListCtrl* tree_;
    // The server of each server node, by its item data; entries stay where they are while the list grows.
    std::deque<NodeServer> nodes_;
    QString lastHost_, lastProgId_;
};

}  // namespace tv::opc
