#pragma once
// Health monitoring of the workbench: a patient's repeated measurements (temperature, blood
// pressure, blood sugar ...) per item, entered, deleted, exported and drawn as a line chart.

#include "UFrame_BingRen.h"
#include "core/Decimal.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule_Records_Charts.h"
#include "data/fb/DataSet.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class TMyDataModule;

// The reads and rules of the frame, without a screen.
class TJianKangJianCeChaXun {
public:
    explicit TJianKangJianCeChaXun(TMyDataModule &dm) : m_dm(dm) {}
    // The ten measurement items, in the order the choosers list them.
    static const QStringList &XiangMu();
    // "血压" is the one item with a second value.
    static bool YouJieGuo2(const QString &xiangmu) { return xiangmu == QStringLiteral("血压"); }
    // A typed result: a plain number with a point as decimal separator. Empty text and
    // anything else give no value (an empty box is not taken for 0).
    static std::optional<Decimal> JieXiJieGuo(const QString &text);
    // The most points a chart draws.
    static constexpr int kZuiDuoDian = 100;

    // The patient's measurements of one item, newest first, with the operator's name.
    fb::DataSet JieGuo(qint64 bingrensn, const QString &xiangmu);
    // The chart's rows: the oldest kZuiDuoDian of the item from the start of `from` to the end
    // of `to`, oldest first.
    fb::DataSet HuiTu(qint64 bingrensn, const QString &xiangmu, const QDate &from, const QDate &to);
    // Series 1 from JIEGUO1, and for "血压" series 2 from JIEGUO2, labelled "MM-dd HH:mm".
    static void HuiTuShuJu(const fb::DataSet &rows, bool liangTiao, TShuJuKeShiHuaList &s1,
                           TShuJuKeShiHuaList &s2);

private:
    TMyDataModule &m_dm;
};

class TFrame_JianKangJianCe : public TFrame_BingRen {
    Q_OBJECT
public:
    explicit TFrame_JianKangJianCe(QWidget *parent = nullptr);

    void AttachToData(TmyUserSecurityData &usd, const TPatientData &pd) override;
    void ComboBox_JianCeXiangMuChange();
    void Button2Click();                    // "刷新"
    void CornerButton_ExportToXlsClick();   // "导出Excel表"
    void Button_LuRuClick();                // "录入"
    void ShanChu();                         // "删除"
    void Button_ShuJuKeShiHuaClick();       // "数据可视化"
    bool IsListLoaded() const { return m_loaded; }

    TFilteredGrid m_list;
    QComboBox *ComboBox_JianCeXiangMu = nullptr;
    QComboBox *ComboBox_HuiTuXiangMu = nullptr;
    QLineEdit *Edit_JieGuo1 = nullptr;
    QLineEdit *Edit_JieGuo2 = nullptr;
    QLabel *Label_JieGuo2 = nullptr;
    QComboBox *ComboEdit_JianCeBeiZhu = nullptr;
    QDateEdit *DateEdit_JianCeShiJian_RiQi = nullptr;
    QTimeEdit *DateEdit_JianCeShiJian_ShiJian = nullptr;
    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QPushButton *Button_LuRu = nullptr;
    QPushButton *Button_ShanChu = nullptr;
    QPushButton *Button_ShuaXin = nullptr;
    QPushButton *Button_DaoChu = nullptr;
    QPushButton *Button_ShuJuKeShiHua = nullptr;

private:
    qint64 patientSN() const;
    void loadList(qint64 select = -1);
    void closeList();
    bool m_loaded = false;
};
