#pragma once
// "自动化中药调剂系统数据传输": sends the herbal lines of one outpatient order to the automatic
// granule-dispensing machine, into the vendor's intermediate database (the page in use) or to its
// web service (the page kept ready, disabled). Opened from the main window without an order (one
// instance) or from the charging window for the saved bill's order (a new one each time).
//
// The vendor settings (50, 55-59; 58, the password, sealed by the settings store) are read when
// the window opens and written back when it closes.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UmyUserSecurityData.h"
#include "links/UZiDongHuaZhongYaoTiaoJi_FengZhuang.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

class TZiDongHuaZhongYaoTiaoJiXiTong : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TZiDongHuaZhongYaoTiaoJiXiTong(QWidget *Owner, const TmyUserSecurityData &usd, qint64 yizhusn);
    ~TZiDongHuaZhongYaoTiaoJiXiTong() override;

    // A new window on the order (the charging window's entry); refused without the right.
    static TZiDongHuaZhongYaoTiaoJiXiTong *Open(QWidget *Owner, const TmyUserSecurityData &usd, qint64 yizhusn);
    // Installs Open as the data module's launcher, for windows of areas that do not link this one.
    static void InstallLauncher();

    qint64 yiZhuJiLuSN() const { return m_YiZhuJiLuSN; }
    const TZhongYaoTiaoJiChuFang &chuFang() const { return m_ChuFang; }

    QTableWidget *Grid_MingXi = nullptr;
    QLabel *Label_ChuFang = nullptr;
    QTabWidget *Tabs = nullptr;
    QLineEdit *Edit_JieKouDiZhi = nullptr;
    QSpinBox *SpinBox_MeiRiJiShu = nullptr;
    QCheckBox *CheckBox_YinPianLiang = nullptr;
    QLabel *Label_FanKuiJieGuo = nullptr;
    QLineEdit *Edit_MSSQL_ServerIP = nullptr;
    QLineEdit *Edit_MSSQL_Database = nullptr;
    QLineEdit *Edit_MSSQL_UserName = nullptr;
    QLineEdit *Edit_MSSQL_UserPassword = nullptr;
    QLineEdit *Edit_MSSQL_Port = nullptr;
    QPushButton *Button_XuanZe = nullptr;
    QPushButton *Button_HTTPAPI_ChuanShu = nullptr;
    QPushButton *Button_MSSQL_ChuanShu = nullptr;
    QPushButton *Button1 = nullptr; // 测试连接
    QPushButton *Button_Close = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUi();
    void readSettings();
    void writeSettings();
    void loadOrder();
    bool refreshBeforeTransfer();
    bool readPort(int &port);
    bool connectVendor(TZhongYaoZiDongTiaoJi_MSSQL &t);

    void Button_XuanZeClick();
    void Button_HTTPAPI_ChuanShuClick();
    void Button_MSSQL_ChuanShuClick();
    void Button1Click();

    TmyUserSecurityData m_pUSD;
    qint64 m_YiZhuJiLuSN = 0;
    TZhongYaoTiaoJiChuFang m_ChuFang;
    bool m_settingsWritten = false;
};
