#pragma once
// "医疗用品毁损登记": the destruction of used or expired medical supplies. The catalogue is read
// once per window and searched as the operator types (treatments, tests, examinations,
// consumables and others; never drugs); entries are collected in a batch and stored together.
// The second tab lists stored entries of a period, optionally of one item, and deletes one.

#include "widgets/UChaXunChuangKouJiLei.h"
#include "UPiLiangDengJi.h"
#include "data/CatalogueSnapshot.h"
#include "data/UMainDataModule_Records_Registers.h"

class TMyDataModule;
class QComboBox;
class QFrame;
class QTabWidget;
class QTableView;
class T3MLResultModel;

class TYiLiaoYongPinHuiSunDengJiFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TYiLiaoYongPinHuiSunDengJiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiLiaoYongPinHuiSunDengJiFrm() override;

    static const QStringList &DaLei(); // the big categories offered
    static const QStringList &XiaoDuFangShi();
    static const QStringList &HuiSunFangShi();
    static const QStringList &ZhongMoChuLi();
    // Stored entries of a period (whole days), of one item when mlsn > 0, by damage date, with
    // the names of operator, supervisor and supplier.
    static fb::DataSet ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn);

    // Types into the search box as a person would: loads the catalogue, filters, opens the list.
    void SouSuo(const QString &text);
    int PiPeiShu() const { return int(m_matches.size()); }
    void Button_NaRuDengJiClick();
    void Button_ChaXunClick();
    void CornerButton_ZhiDing3MLClick();
    void Button_RuKuDanGuanHuClick(); // "单个撤销登记"

    QTabWidget *Tabs = nullptr;
    QLineEdit *Edit_3MLJianSuo = nullptr;
    QFrame *Popup_3ML = nullptr;
    QTableView *StringGrid_3ML = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDW = nullptr;
    QLineEdit *Edit_HuiSunShuLiang = nullptr;
    QLineEdit *Edit_HuiSunRiQi = nullptr;
    QLineEdit *Edit_YouXiaoRiQi = nullptr;
    QLineEdit *Edit_ChanPinPiHao = nullptr;
    QLineEdit *Edit_BeiZhuXinXi = nullptr;
    QComboBox *ComboBox_GongHuoShang = nullptr;
    QComboBox *ComboBox_CaoZuoYuan = nullptr;
    QComboBox *ComboBox_JianDuYuan = nullptr;
    QComboBox *ComboBox_XiaoDuFangShi = nullptr;
    QComboBox *ComboBox_HuiSunFangShi = nullptr;
    QComboBox *ComboBox_ZhongMoChuLi = nullptr;
    TPiLiangDengJi *PiLiang = nullptr;
    TChaXunYe Page;
    TXuanZeBianJi *Edit_ZhiDing3ML = nullptr;
    QPushButton *Button_RuKuDanGuanHu = nullptr;
    const QList<_YiLiaoYongPinHuiSunDengJiRec> &PiCi() const { return m_batch; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void load();
    void refilter();
    void showList(bool show);
    void pick();      // Enter on a match
    void showCurrent(); // the current match into the read-only fields
    int currentItem() const;
    void showBatch();

    T3MLSnapshot m_3ml;
    QVector<int> m_matches;
    bool m_loaded = false;
    T3MLResultModel *m_model = nullptr;
    QList<_YiLiaoYongPinHuiSunDengJiRec> m_batch;
};
