#pragma once
// The settings of the connection to the database server in network mode: edit the six
// settings, test them, and look for database servers on this workstation's network. Closing
// saves the fields; the program uses them at its next start.

#include "core/UGlo_ChuangKouJiLei.h"

#include <QHostAddress>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBServerFinder;
struct TDBServerSettings;

class TDBServerConnectConfigFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    explicit TDBServerConnectConfigFrm(QWidget *AOwner = nullptr);
    ~TDBServerConnectConfigFrm() override;

    // Makes the login window's link and the failed start in network mode open this dialog.
    static void RegisterAsServerSettingsDialog();

    void FormCreate();
    void Button_TestClick();
    void DropDownEditButton_PopServerListMenuClick();
    void ServerListMenuItemClick(QAction *item);
    void Button_SelectDBFileOnServerClick();

    // The network the finder searches; by default the /24 of this workstation's address.
    void SetScanNetwork(const QHostAddress &network) { m_scanNetwork = network; }
    TDBServerFinder *Finder() const { return m_finder; }
    bool IsTesting() const { return m_testing; }

    QLineEdit *Edit_ServerIP = nullptr;
    QToolButton *DropDownEditButton_PopServerListMenu = nullptr;
    QLineEdit *Edit_ServerPort = nullptr;
    QComboBox *ComboEdit_Protocol = nullptr;
    QLineEdit *Edit_DBUser = nullptr;
    QLineEdit *Edit_DBPassword = nullptr;
    QLineEdit *Edit_DBFullPathName = nullptr;
    QPushButton *Button_SelectDBFileOnServer = nullptr;
    QPushButton *Button_Test = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button1 = nullptr;
    QTabWidget *TabControl_HowToKnowDBServerName = nullptr;
    QMenu *PopupMenu_ServerList = nullptr;

protected:
    void done(int r) override;

private:
    void buildUi();
    TDBServerSettings fieldSettings() const;
    void FormClose();

    TDBServerFinder *m_finder = nullptr;
    std::optional<QHostAddress> m_scanNetwork;
    bool m_testing = false;
    std::optional<int> m_doneWhileTesting;
    bool m_closed = false;
};
