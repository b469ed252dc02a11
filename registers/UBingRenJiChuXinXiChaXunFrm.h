#pragma once
// The patient base-data query: the active patient records, all of them or those whose name
// contains the typed text, with every base-data column. The grid fetches as it scrolls and a
// header click sorts in the database, so a file of hundreds of thousands of patients never
// freezes the window.

#include "widgets/UChaXunChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

#include <functional>

class TMyDataModule;
class QLineEdit;
class QPushButton;
class QTableView;

// The grid model of both lists: birth dates show as ages, and a sort asks the window to query
// again in the new order instead of sorting the fetched rows.
class TBingRenLieBiaoModel : public TCheckColumnModel {
public:
    using TCheckColumnModel::TCheckColumnModel;
    std::function<void(int column, Qt::SortOrder order)> paiXu;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;
};

class TBingRenJiChuXinXiChaXunLei {
public:
    // The statement for the typed text (cleaned here) in the order of `paiXuZiDuan` (a field of
    // the list, else no order), descending when `jiangXu`. Fills `params`.
    static QString Sql(const QString &typed, const QString &paiXuZiDuan, bool jiangXu, fb::Params &params);
    // The list's fields, in grid order, with their headers.
    static const TLieDingYi &Lie();
};

class TBingRenJiChuXinXiChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TBingRenJiChuXinXiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();
    void StringGrid_PatientListHeaderClick(int column);
    // The rows fetched so far.
    const fb::DataSet &ShuJu() const;

    QLineEdit *Edit_ChaXun = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *CornerButton2 = nullptr; // "导出Excel表"
    QTableView *StringGrid_PatientList = nullptr;
    TBingRenLieBiaoModel *Model = nullptr;

private:
    void kaiShi(const QString &paiXuZiDuan, bool jiangXu);
    QString m_cleanedText; // the text of the latest query, kept for the header sort
    QString m_paiXuZiDuan;  // the order of the latest header click
    bool m_jiangXu = false;
};

// Family members of the family files, all of them or those matching a name (contains) or a
// family number (exactly), by family number.
class TJiaTingDangAnChaXunLei {
public:
    static QString Sql(const QString &typed, fb::Params &params);
    static fb::DataSet ChaXun(TMyDataModule &dm, const QString &typed);
    static const TLieDingYi &Lie();
};

class TJiaTingDangAnChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TJiaTingDangAnChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();
    const fb::DataSet &ShuJu() const;

    QLineEdit *Edit_ChaXun = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *CornerButton2 = nullptr;
    QTableView *StringGrid_PatientList = nullptr;
    TBingRenLieBiaoModel *Model = nullptr;
};
