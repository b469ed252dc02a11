#pragma once
// The chart window "数据可视化": one or two series of labelled values drawn as a line, bar or
// pie chart. Statistics windows open it through TMyDataModule::ShowShuJuKeShiHuaFrm; the
// window keeps its own copies of the values, so the caller may drop its lists at once. The
// operator switches the chart type, the raised ("3D") look and the legend; the values never
// change here.

#include "core/UGlo_ChuangKouJiLei.h"
#include "data/UMainDataModule_Records_Charts.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TmyUserSecurityData;
QT_BEGIN_NAMESPACE
class QChartView;
class QColor;
QT_END_NAMESPACE

class TShuJuKeShiHua : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TShuJuKeShiHua(QWidget *Owner, const TmyUserSecurityData *usd, const QString &strLeiXing,
                   const QString &strTitle, const QString &strMemo, const TShuJuKeShiHuaList &shuju1,
                   const TShuJuKeShiHuaList *shuju2);
    ~TShuJuKeShiHua() override;

    // Rebuilds every series from the kept values for the given type text ("折线图", "柱状图",
    // "饼图"); any other text leaves the chart without series.
    void HuiZhiTuBiao(const QString &type);

    // The text of a mark: values keep up to two decimals, without trailing zeros.
    static QString ValueText(double value);
    // The mark of a pie slice: label, share of the series total and value.
    static QString PieMarkText(const QString &label, double value, double total);

    QComboBox *ComboBox_LeiXing = nullptr;
    QCheckBox *Switch_3D = nullptr;
    QCheckBox *Switch_Legend = nullptr;
    QPushButton *Button_Exit = nullptr;
    QChartView *m_Chart = nullptr;
    QLabel *Label_Memo = nullptr; // the foot under the chart

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ComboBox_LeiXingChange();
    void Switch_3DSwitch();
    void Button_ExitClick();
    void buildLayout();
    void clearChart();
    void drawLine();
    void drawBar();
    void drawPie();
    void addCategoryAxes(double minValue, double maxValue);
    QStringList categories() const;
    QList<const TShuJuKeShiHuaList *> seriesLists() const;
    static QString seriesName(int index);

    const TmyUserSecurityData *m_pUSD = nullptr;
    QString m_strLeiXing;
    QString m_strTitle;
    QString m_strMemo;
    TShuJuKeShiHuaList m_ShuJuLieBiao1;
    std::optional<TShuJuKeShiHuaList> m_ShuJuLieBiao2;
};
