#pragma once
// "万能查询": the operator opens one of nine fixed subjects and narrows, sorts, totals and exports
// it from the grid's context menu without writing SQL. A new window on every use. The subjects
// and the conditions and sort terms per column live in TWanNengChaXunModel; the grid fetches its
// rows as it scrolls, and the count and statistics are computed by the database.

#include "UWanNengChaXunModel.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "data/fb/DataSetModel.h"

#include <QHash>
#include <QSet>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TmyUserSecurityData;

// The result grid's model: the definitions' check-box columns as check boxes, and integer
// columns with a decimals format shown with those decimals.
class TWanNengJieGuoModel : public fb::DataSetModel {
    Q_OBJECT
public:
    using fb::DataSetModel::DataSetModel;
    void setCheckBoxFields(const QSet<QString> &upperNames) { m_checkBoxes = upperNames; }
    void setIntegerDecimals(const QString &field, int decimals) { m_integerDecimals.insert(field.toUpper(), decimals); }
    void clearFormats()
    {
        m_checkBoxes.clear();
        m_integerDecimals.clear();
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QSet<QString> m_checkBoxes;
    QHash<QString, int> m_integerDecimals;
};

class TWanNengChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWanNengChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWanNengChaXunFrm() override;

    void ComboBox_ChaXunKeMuChange();
    void DaKaiChaXunKeMu(const QString &caption);
    bool ChaZhaoZiDuanDingYi(const QString &name, _TZiDuanDingYi &definition) const;
    void SheZhiXianShiGeShi();
    void QingChuTiaoJian();
    void ChongJianChaXunSQL();

    // the context menu
    void PopupMenu1Popup();
    void MenuItem6Click();  // greater
    void MenuItem7Click();  // less
    void MenuItem8Click();  // between
    void MenuItem9Click();  // equal
    void MenuItem10Click(); // not equal
    void MenuItem11Click(); // contains
    void MenuItem_OrderByASCClick();
    void MenuItem_OrderByDESCClick();
    void m_Menu_CancelQueryItemClick();
    void m_Menu_CancelOrderItemClick();
    void m_Menu_CancelAllQueryClick();
    void m_Menu_CancelAllOrderClick();
    void MenuItem_ClearAllTotalClick();
    void m_Menu_ConditionLink_AndClick();
    void m_Menu_ConditionLink_OrClick();
    void m_Menu_CaculAvgClick();
    void m_Menu_CaculSumClick();
    void m_Menu_CaculMaxClick();
    void m_Menu_CaculMinClick();
    void MenuItem_ExportToExcelClick();
    void Button_ExitClick();

    bool IsQueryOpen() const { return m_QueryOpen; }
    const TWanNengChaXunModel &TiaoJian() const { return m_TiaoJian; }
    const QString &SQLString() const { return m_SQLString; }
    // The grid column of a slot, -1 when none.
    int GridColumnOfSlot(int slot) const { return m_columnOfSlot.value(slot, -1); }

    QLabel *Label_BiaoTi = nullptr;
    QComboBox *ComboBox_ChaXunKeMu = nullptr;
    QTableView *StringGrid_JieGuo = nullptr;
    TWanNengJieGuoModel *m_Model = nullptr;
    QLabel *m_Label_ConditionDescription = nullptr;
    QLabel *m_Label_CalcResult = nullptr;
    QLabel *m_Label_ResultCount = nullptr;
    QPushButton *Button_Exit = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QMenu *m_Menu_QueryItem = nullptr;
    QAction *MenuItem6 = nullptr;
    QAction *MenuItem7 = nullptr;
    QAction *MenuItem8 = nullptr;
    QAction *MenuItem9 = nullptr;
    QAction *MenuItem10 = nullptr;
    QAction *MenuItem11 = nullptr;
    QAction *m_Menu_CancelQueryItem = nullptr;
    QAction *m_Menu_ConditionLink_And = nullptr;
    QAction *m_Menu_ConditionLink_Or = nullptr;
    QMenu *m_Menu_OrderItem = nullptr;
    QAction *MenuItem_OrderByASC = nullptr;
    QAction *MenuItem_OrderByDESC = nullptr;
    QAction *m_Menu_CancelOrderItem = nullptr;
    QAction *m_Menu_CancelAllQuery = nullptr;
    QAction *m_Menu_CancelAllOrder = nullptr;
    QAction *MenuItem_ClearAllTotal = nullptr;
    QAction *m_Menu_CaculAvg = nullptr;
    QAction *m_Menu_CaculSum = nullptr;
    QAction *m_Menu_CaculMax = nullptr;
    QAction *m_Menu_CaculMin = nullptr;
    QAction *MenuItem_ExportToExcel = nullptr;

private:
    void buildUi();
    void buildMenu();
    void setCaption(const QString &caption);
    // Opens the grid on the query and counts its rows; false with the error's text.
    bool openQuery(const TWanNengChaXunModel::Query &q, QString &error);
    void closeQuery();
    // Hides the columns without a definition and sizes the others; keeps the widths the
    // operator gave when `keepWidths`.
    void applyColumns(const QHash<QString, int> &widths);
    QHash<QString, int> currentWidths() const;
    // The slot of the grid's selected column, -1 when none is selected.
    int selectedSlot() const;
    void tiaoJian(TTiaoJianMingLing cmd);
    void paiXu(bool ascending);
    void tongJi(TTongJiMingLing cmd);
    void setResultCount(qint64 rows);
    // The count of the open query, by the database, once the first page is shown.
    void countLater();

    const TmyUserSecurityData *m_pUSD;
    QString m_SQLString;
    QVector<_TZiDuanDingYi> m_ZiDuanDingYiLieBiao;
    TWanNengChaXunModel m_TiaoJian;
    bool m_QueryOpen = false;
    TWanNengChaXunModel::Query m_CountQuery;
    int m_selectedColumn = -1; // the grid column last selected; kept while the grid has no cell
    QVector<int> m_columnOfSlot; // grid column of each slot
    QHash<int, int> m_slotOfColumn;
};
