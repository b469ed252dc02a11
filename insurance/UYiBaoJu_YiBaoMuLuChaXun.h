#pragma once
// "医保端-医保目录查询": the national catalogues looked up at the platform itself, one tab each:
// ethnic-medicine drugs (1304), catalogue entries (1312), price limits (1318) and self-pay ratios
// (1319). Each query asks for page 1 of 100 rows and shows it; nothing is stored.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TmyUserSecurityData;

class TYiBaoJu_YiBaoMuLuChaXun : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoJu_YiBaoMuLuChaXun(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJu_YiBaoMuLuChaXun() override;

    struct Tab {
        QString infno;
        QWidget *page = nullptr;
        QList<QLineEdit *> edits; // the conditions, in the order of the record
        QComboBox *ComboBox_vali_flag = nullptr;
        QDateEdit *DateEdit_updt_time = nullptr; // 1318 and 1319
        QPushButton *Button_ChaXun = nullptr;
        QPushButton *Button_QingKongTiaoJian = nullptr;
        QTableView *Grid = nullptr;
        QStandardItemModel *model = nullptr;
    };
    Tab &tab(const QString &infno);
    void ChaXun(const QString &infno);       // "医保查询"
    void QingKongTiaoJian(const QString &infno); // "清空查询"

    QTabWidget *TabControl1 = nullptr;

private:
    void buildTab(Tab &t, const QString &title, const QStringList &editCaptions,
                  const QList<QPair<QString, QString>> &columns);
    void fill(Tab &t, const QList<QVariantMap> &rows);
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceCatalogueQuery};
    QList<Tab> m_tabs;
    QHash<QString, QList<QPair<QString, QString>>> m_columns;
};
