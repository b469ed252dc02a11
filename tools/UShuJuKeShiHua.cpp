/*
 * Shows one or two lists of labelled numbers as a line, bar or pie chart in a window with a type
 * box, two switches and an exit button. The constructor copies its input, builds the widgets,
 * fills the type box and draws once; after that, each change of the box or a switch runs the same
 * full redraw. A redraw sets title, memo, legend and background, discards the old series and axes,
 * then hands over to the drawing method for the chosen type. Line and bar share one pair of axes
 * and one set of category labels, while the pie has neither. The stored lists stay as they were
 * copied, so a redraw depends on them and on the current state of the controls.
 */
#include "tools/UShuJuKeShiHua.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadialGradient>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// These texts are both the entries of the type box and the keys compared when drawing, so the type
// passed to the constructor has to equal one of them exactly.
const QString kLine = QStringLiteral("折线图");
const QString kBar = QStringLiteral("柱状图");
const QString kPie = QStringLiteral("饼图");

// Shading that makes a bar look like a lit column.
QBrush columnBrush(const QColor &c)
{
    // In bounding-box mode coordinates run from 0 to 1 across the shape, so this gradient goes
    // left to right whatever the bar's width.
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(0.45, c);
    g.setColorAt(1, c.darker(160));
    return g;
}

// Shading that makes a pie slice look domed.
QBrush domeBrush(const QColor &c)
{
    // The bright centre sits up and left of the middle of the slice's bounding box, and a radius
    // of 0.9 spreads the darkening across the slice.
    QRadialGradient g(0.35, 0.3, 0.9);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(1, c.darker(150));
    return g;
}
} // namespace

TShuJuKeShiHua::TShuJuKeShiHua(QWidget *Owner, const TmyUserSecurityData *usd, const QString &strLeiXing,
                               const QString &strTitle, const QString &strMemo,
                               const TShuJuKeShiHuaList &shuju1, const TShuJuKeShiHuaList *shuju2)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner),
      m_pUSD(usd),
      m_strLeiXing(strLeiXing),
      m_strTitle(strTitle),
      m_strMemo(strMemo),
      m_ShuJuLieBiao1(shuju1)
{
    // copies: the caller frees or refills its lists as soon as we return
    if (shuju2)
        m_ShuJuLieBiao2 = *shuju2;
    setWindowTitle(QStringLiteral("数据可视化"));
    buildLayout();
    {
        // The first item added to an empty combo box becomes current and emits the change signal,
        // already connected in buildLayout; unblocked, that would draw a line chart before the
        // requested type is selected.
        const QSignalBlocker block(ComboBox_LeiXing);
        ComboBox_LeiXing->addItems({kLine, kBar, kPie});
        // An unknown type gives index -1: the box shows no choice and the draw below, matching no
        // type, leaves the chart empty.
        ComboBox_LeiXing->setCurrentIndex(ComboBox_LeiXing->findText(m_strLeiXing));
    }
    HuiZhiTuBiao(m_strLeiXing);
}

TShuJuKeShiHua::~TShuJuKeShiHua() = default;

// Has to run before any drawing, which reads the switches and writes to the chart view and memo
// label created here. The signals are connected last, so setting the switches' initial states
// triggers no redraw.
void TShuJuKeShiHua::buildLayout()
{
    resize(1000, 640);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择图形类型"), this));
    ComboBox_LeiXing = new QComboBox(this);
    ComboBox_LeiXing->setMinimumContentsLength(6);
    top->addWidget(ComboBox_LeiXing);
    top->addSpacing(24);
    Switch_3D = new QCheckBox(QStringLiteral("3D效果"), this);
    Switch_3D->setChecked(false);
    top->addWidget(Switch_3D);
    top->addSpacing(16);
    Switch_Legend = new QCheckBox(QStringLiteral("显示图例"), this);
    Switch_Legend->setChecked(true);
    top->addWidget(Switch_Legend);
    top->addStretch(1);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    top->addWidget(Button_Exit);

    m_Chart = new QChartView(this);
    m_Chart->setRenderHint(QPainter::Antialiasing);
    m_Chart->chart()->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont = m_Chart->chart()->titleFont();
    titleFont.setPointSize(titleFont.pointSize() + 3);
    titleFont.setBold(true);
    m_Chart->chart()->setTitleFont(titleFont);

    Label_Memo = new QLabel(this);
    Label_Memo->setAlignment(Qt::AlignCenter);
    Label_Memo->setWordWrap(true);

    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(m_Chart, 1);
    root->addWidget(Label_Memo);

    connect(ComboBox_LeiXing, &QComboBox::currentIndexChanged, this, [this] { ComboBox_LeiXingChange(); });
    connect(Switch_3D, &QCheckBox::toggled, this, [this] { Switch_3DSwitch(); });
    // The legend switch shares the 3D handler because a redraw reads both switches anyway.
    connect(Switch_Legend, &QCheckBox::toggled, this, [this] { Switch_3DSwitch(); });
    connect(Button_Exit, &QPushButton::clicked, this, [this] { Button_ExitClick(); });
}

void TShuJuKeShiHua::ComboBox_LeiXingChange()
{
    HuiZhiTuBiao(ComboBox_LeiXing->currentText());
}

void TShuJuKeShiHua::Switch_3DSwitch()
{
    // with no type chosen the text is empty and the chart stays empty
    HuiZhiTuBiao(ComboBox_LeiXing->currentText());
}

void TShuJuKeShiHua::keyPressEvent(QKeyEvent *e)
{
    // a viewer: Esc leaves it like "退出"
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    GLO_ChuangKou_DuoKaiChuangKou::keyPressEvent(e);
}

void TShuJuKeShiHua::Button_ExitClick()
{
    close();
}

// Rounds to two decimals, then strips trailing zeros and a bare point: 12.50 becomes "12.5" and
// 3.00 becomes "3". A tiny negative such as -0.001 passes through "-0.00" to "-0", which is
// returned as "0".
QString TShuJuKeShiHua::ValueText(double value)
{
    QString s = QString::number(value, 'f', 2);
    // Zeros are stripped only behind a decimal point, so the zeros of a whole number can't be
    // lost.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// For label "A", value 1 and total 3 this gives "A 33.3% 1". A zero total yields a share of 0
// instead of a division by zero.
QString TShuJuKeShiHua::PieMarkText(const QString &label, double value, double total)
{
    const double share = total != 0 ? value / total * 100 : 0;
    // All three texts go into one arg call, which substitutes in a single pass, so a label that
    // itself contains "%2" is left intact.
    return QStringLiteral("%1 %2% %3").arg(label, QString::number(share, 'f', 1), ValueText(value));
}

QString TShuJuKeShiHua::seriesName(int index)
{
    return QStringLiteral("系列%1").arg(index + 1);
}

// The pointers refer to this window's own members, so they must not outlive it. The second list
// appears only when the caller supplied one.
QList<const TShuJuKeShiHuaList *> TShuJuKeShiHua::seriesLists() const
{
    QList<const TShuJuKeShiHuaList *> lists{&m_ShuJuLieBiao1};
    if (m_ShuJuLieBiao2)
        lists.append(&*m_ShuJuLieBiao2);
    return lists;
}

// The axis labels of line and bar charts: the first series' labels, then those of the longer
// second series. A category axis drops repeated texts, so a repeated label (two readings on
// one day) is told apart by invisible zero-width spaces and every point keeps its place.
QStringList TShuJuKeShiHua::categories() const
{
    QStringList out;
    qsizetype n = m_ShuJuLieBiao1.size();
    if (m_ShuJuLieBiao2)
        n = std::max(n, m_ShuJuLieBiao2->size());
    for (qsizetype i = 0; i < n; ++i) {
        // Where both lists have an entry the first one's label wins. With 3 and 5 entries,
        // positions 0 to 2 come from the first list and 3 to 4 from the second; an index past the
        // first list occurs only if the second exists and is longer.
        QString label = i < m_ShuJuLieBiao1.size() ? m_ShuJuLieBiao1[i].MiaoSu : (*m_ShuJuLieBiao2)[i].MiaoSu;
        while (out.contains(label))
            label += QChar(0x200B);
        out.append(label);
    }
    return out;
}

// Removing the series also deletes them, but removeAxis hands ownership back to the caller, hence
// the explicit delete.
void TShuJuKeShiHua::clearChart()
{
    QChart *chart = m_Chart->chart();
    chart->removeAllSeries();
    const auto axes = chart->axes();
    for (QAbstractAxis *axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }
}

void TShuJuKeShiHua::HuiZhiTuBiao(const QString &type)
{
    QChart *chart = m_Chart->chart();
    // Repainting is held back until the new series are in place, so the emptied chart isn't shown
    // between; it must be switched on again at the end.
    m_Chart->setUpdatesEnabled(false);
    chart->setTitle(m_strTitle);
    Label_Memo->setText(m_strMemo);
    Label_Memo->setVisible(!m_strMemo.isEmpty());
    chart->legend()->setVisible(Switch_Legend->isChecked());
    const bool raised = Switch_3D->isChecked();
    chart->setDropShadowEnabled(raised);
    // the "walls": a shaded plot area behind the series
    chart->setPlotAreaBackgroundVisible(raised);
    if (raised) {
        QLinearGradient wall(0, 0, 0, 1);
        wall.setCoordinateMode(QGradient::ObjectBoundingMode);
        wall.setColorAt(0, QColor(0xf7, 0xf8, 0xfb));
        wall.setColorAt(1, QColor(0xd9, 0xde, 0xe7));
        chart->setPlotAreaBackgroundBrush(wall);
    }
    clearChart();
    if (type == kLine)
        drawLine();
    else if (type == kBar)
        drawBar();
    else if (type == kPie)
        drawPie();
    m_Chart->setUpdatesEnabled(true);
}

// Call this after the series have been added to the chart, since it attaches the axes to those
// already there.
void TShuJuKeShiHua::addCategoryAxes(double minValue, double maxValue)
{
    QChart *chart = m_Chart->chart();
    auto *axisX = new QBarCategoryAxis;
    axisX->append(categories());
    auto *axisY = new QValueAxis;
    // room above the highest mark for its text
    const double low = std::min(0.0, minValue);
    double high = std::max(0.0, maxValue);
    // Equal bounds mean no value differs from zero, or there are no values; a span of 1 keeps the
    // axis from collapsing.
    if (high == low)
        high = low + 1;
    // Values from 20 to 100 give 0 to 112; values from -50 to 100 span 150 and give -62 to 118.
    // Room below is added only when something is negative. The next call then adjusts these bounds
    // to round tick values.
    axisY->setRange(low < 0 ? low - (high - low) * 0.08 : low, high + (high - low) * 0.12);
    axisY->applyNiceNumbers();
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    const auto all = chart->series();
    for (QAbstractSeries *s : all) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
}

void TShuJuKeShiHua::drawLine()
{
    QChart *chart = m_Chart->chart();
    const bool raised = Switch_3D->isChecked();
    // Starting both at 0 keeps the zero line inside the value range, even if all readings are far
    // above it.
    double lo = 0, hi = 0;
    const auto lists = seriesLists();
    for (int k = 0; k < lists.size(); ++k) {
        auto *series = new QLineSeries;
        series->setName(seriesName(k));
        const TShuJuKeShiHuaList &list = *lists[k];
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The x value is the entry's index, which is where the category axis centres the label
            // of the same index.
            series->append(double(i), list[i].ShuJuZhi);
            lo = std::min(lo, list[i].ShuJuZhi);
            hi = std::max(hi, list[i].ShuJuZhi);
        }
        series->setPointLabelsFormat(QStringLiteral("@yPoint"));
        series->setPointLabelsVisible(true);
        series->setPointLabelsClipping(false);
        series->setPointsVisible(true);
        chart->addSeries(series);
        // The pen is read after addSeries because the chart's theme assigns the series colour
        // there; only the width changes.
        if (raised) {
            QPen pen = series->pen();
            pen.setWidthF(4.5);
            series->setPen(pen);
            series->setMarkerSize(7);
        }
    }
    addCategoryAxes(lo, hi);
}

void TShuJuKeShiHua::drawBar()
{
    QChart *chart = m_Chart->chart();
    // one bar series holds the sets side by side; each list is one set of the chart's colours
    auto *series = new QBarSeries;
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // Labels otherwise keep six significant digits, which would turn 1234567 into exponent form.
    series->setLabelsPrecision(15);
    double lo = 0, hi = 0;
    const auto lists = seriesLists();
    for (int k = 0; k < lists.size(); ++k) {
        auto *set = new QBarSet(seriesName(k));
        for (const _ShuJuKeShiHua &p : *lists[k]) {
            set->append(p.ShuJuZhi);
            lo = std::min(lo, p.ShuJuZhi);
            hi = std::max(hi, p.ShuJuZhi);
        }
        set->setLabelColor(QColor(0x30, 0x30, 0x30)); // the theme writes white, lost above the bar
        series->append(set);
    }
    chart->addSeries(series);
    if (Switch_3D->isChecked()) {
        // The theme colours the sets when the series joins the chart, so the shading is derived
        // only after that.
        const auto sets = series->barSets();
        for (QBarSet *set : sets) {
            const QColor c = set->color();
            set->setBrush(columnBrush(c));
            set->setBorderColor(c.darker(170));
        }
    }
    addCategoryAxes(lo, hi);
}

void TShuJuKeShiHua::drawPie()
{
    QChart *chart = m_Chart->chart();
    const bool raised = Switch_3D->isChecked();
    const auto lists = seriesLists();
    for (int k = 0; k < lists.size(); ++k) {
        auto *series = new QPieSeries;
        series->setName(seriesName(k));
        if (lists.size() == 1) {
            series->setPieSize(0.62);
        } else {
            // two pies side by side: small enough that their outside marks are not cut short
            series->setPieSize(0.36);
            // The size is relative to the shorter side, so the pies reach at most 0.11 to 0.47 and
            // 0.57 to 0.93 of the width and can't overlap.
            series->setHorizontalPosition(k == 0 ? 0.29 : 0.75);
        }
        const TShuJuKeShiHuaList &list = *lists[k];
        double total = 0;
        // The sum is needed before the first slice is made, as each mark states its share of it.
        for (const _ShuJuKeShiHua &p : list)
            total += p.ShuJuZhi;
        for (const _ShuJuKeShiHua &p : list) {
            auto *slice = series->append(PieMarkText(p.MiaoSu, p.ShuJuZhi, total), p.ShuJuZhi);
            slice->setLabelVisible(true);
        }
        chart->addSeries(series);
        // Slices were appended in list order, so slice, legend marker and list entry share one
        // index. Markers exist only once the series is in the chart, and setting their label
        // leaves the slice's own text alone.
        const auto slices = series->slices();
        const auto markers = chart->legend()->markers(series);
        for (qsizetype i = 0; i < slices.size(); ++i) {
            if (raised) {
                const QColor c = slices[i]->color();
                slices[i]->setBrush(domeBrush(c));
                slices[i]->setBorderColor(c.darker(170));
            }
            // the legend names the slice; the mark beside it carries share and value
            if (i < markers.size())
                markers[i]->setLabel(list[i].MiaoSu);
        }
    }
}
