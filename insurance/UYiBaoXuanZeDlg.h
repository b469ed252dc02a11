#pragma once
// The four insurance pickers: "医保三大目录选择" (TYiBaoSanDaMuLuXuanZeDlg), "医保疾病诊断代码选择"
// (TYiBaoJiBingXuanZeDlg), "选择医保字典" (TYiBaoZiDianXuanZeDlg) and "选择医保门诊慢特病"
// (TYiBaoMenZhenManTeBingXuanZeDlg). One shape: search fields over a grid, "确定" (or a double
// click, or Enter where noted) writes the current row into the caller's TzqkParam and closes
// with 1; "退出" or Esc closes with 2 and leaves the block alone. Queries in UYiBaoXuanZe.h.

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UGlobalDefine.h"
#include "data/fb/FbConnection.h"

#include <QSortFilterProxyModel>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TmyUserSecurityData;
namespace fb {
class DataSetModel;
}

class TYiBaoXuanZeDlgJiLei : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TYiBaoXuanZeDlgJiLei(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps, const QString &title);

    // Writes the current row and closes with 1; nothing when the list is empty.
    void DoSelectOK();
    QTableView *Grid = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;
    int rowCount() const;

protected:
    // The row of the model under the current grid row; -1 without one.
    int currentRow() const;
    void open(const QString &sql, const fb::Params &params);
    void setColumns(const QVector<QPair<QString, QString>> &columns);
    virtual void writeRow(int row) = 0;
    QWidget *searchBar = nullptr;
    fb::DataSetModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    const TmyUserSecurityData *m_pUSD;
    TzqkParam &m_param;
    QVector<QPair<QString, QString>> m_columns;
};

class TYiBaoSanDaMuLuXuanZeDlg : public TYiBaoXuanZeDlgJiLei {
    Q_OBJECT
public:
    TYiBaoSanDaMuLuXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps);
    void Button_ChaXunClick(); // "执行查询"
    void Edit_ShaiXuanChangeTracking();
    QLineEdit *Edit_MingCheng = nullptr;
    QLineEdit *Edit_QiYe = nullptr;
    QLineEdit *Edit_ShaiXuan = nullptr;
    QPushButton *Button_ChaXun = nullptr;

protected:
    void writeRow(int row) override;
};

class TYiBaoJiBingXuanZeDlg : public TYiBaoXuanZeDlgJiLei {
    Q_OBJECT
public:
    TYiBaoJiBingXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps);
    void Button_ChaXunClick(); // "开始查询"
    QLineEdit *Edit_Query = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    // Shown while the diagnosis catalogues are empty (a new database): where the codes come from.
    QLabel *Label_KongMuLuTiShi = nullptr;
    static const QString KongMuLuTiShi;

protected:
    void writeRow(int row) override;
};

class TYiBaoZiDianXuanZeDlg : public TYiBaoXuanZeDlgJiLei {
    Q_OBJECT
public:
    TYiBaoZiDianXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps);
    void Edit_QueryChangeTracking();
    QLineEdit *Edit_Query = nullptr;

protected:
    void writeRow(int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_type;
};

class TYiBaoMenZhenManTeBingXuanZeDlg : public TYiBaoXuanZeDlgJiLei {
    Q_OBJECT
public:
    TYiBaoMenZhenManTeBingXuanZeDlg(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps);
    void Edit_QueryChangeTracking();
    QLineEdit *Edit_Query = nullptr;

protected:
    void writeRow(int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs the four pickers as the insurance picker launchers.
void InstallYiBaoXuanZeLaunchers();
