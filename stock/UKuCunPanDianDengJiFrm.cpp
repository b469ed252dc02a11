/*
 * Window for entering one stock-take: a batch is searched, counted and added as a line, or lines
 * are generated for all batches with stock, and the document is then saved and printed. Choosing a
 * batch loads its book and codes into m_piCi, m_zhangMian, m_zongKuCun, m_maBefore and m_maAfter,
 * and Button_NaRuDengJiClick turns these and the typed fields into a line of m_doc. The grid reads
 * m_doc through a model and a filtering proxy, so changes to the lines are followed by showLines,
 * and grid rows are mapped back before they are used on the document. Saving comes before printing
 * and ends all editing.
 */
#include "UKuCunPanDianDengJiFrm.h"

#include "UKuCunDanJuDaYin.h"
#include "UPinMuJianSuo.h"
#include "UYaoPinZhuiSuMaCaiJiDlg.h"
#include "core/TValue.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "widgets/UFormParts.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

using Hang = TKuCunPanDianDan::Hang;

// The lines of the document as the grid shows them.
class TPanDianHangModel : public QAbstractTableModel {
public:
    // Holds a reference, not a copy: cells are read from the document when the view asks, so
    // reset() has to follow a change to its lines.
    TPanDianHangModel(QObject *parent, const TKuCunPanDianDan &doc) : QAbstractTableModel(parent), m_doc(doc) {}
    // The order must agree with headers(), and data() right-aligns the run from ZSMSL to
    // YingKuiLiang, so a column put inside that run is treated as a number.
    enum Column { DaLei, MLSN, RuKuMingXi, SCRQ, PiHao, MC, GG, SCDWDZ, DW, ZSMSL, ZongKuCun, ZhangMian, ShiJi,
                  YingKuiLiang, YingKui, YuanYin, JX, BeiZhu, ColumnCount };
    static QStringList headers()
    {
        return {QStringLiteral("大类别"),     QStringLiteral("目录ID"),     QStringLiteral("入库明细号"),
                QStringLiteral("生产日期"),   QStringLiteral("产品批号"),   QStringLiteral("名称"),
                QStringLiteral("规格"),       QStringLiteral("生产单位地址"), QStringLiteral("单位"),
                QStringLiteral("追溯码数量"), QStringLiteral("总库存"),     QStringLiteral("本批账面量"),
                QStringLiteral("本批实物量"), QStringLiteral("盈亏量"),     QStringLiteral("盈亏"),
                QStringLiteral("盈亏原因"),   QStringLiteral("剂型"),       QStringLiteral("备注信息")};
    }
    void reset()
    {
        // Nothing is cleared between the two calls because the document has already changed; they
        // make the proxy and view read it afresh. The view loses its current row by this, so
        // callers that need one set it again.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent means a cell is asked for children; a flat table has none.
        return parent.isValid() ? 0 : int(m_doc.Hangs().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return headers().value(section);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The document can shrink before reset() is called, so the row is checked against its
        // present size.
        if (!index.isValid() || index.row() >= m_doc.Hangs().size())
            return {};
        const Hang &h = m_doc.Hangs().at(index.row());
        const int c = index.column();
        if (role == Qt::TextAlignmentRole) {
            const bool num = c == MLSN || c == RuKuMingXi || (c >= ZSMSL && c <= YingKuiLiang);
            return int((num ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        // The colour follows the quantities, not the stored type: with a book of 10, a count of 12
        // is green, 8 is red and 10 keeps the default.
        if (role == Qt::ForegroundRole && c == YingKui && h.SL_SHIJI != h.SL_ZHANGMIAN)
            return QColor(h.SL_SHIJI > h.SL_ZHANGMIAN ? Qt::darkGreen : Qt::red);
        if (role != Qt::DisplayRole)
            return {};
        switch (c) {
        case DaLei: return h.LB_3MDLB;
        case MLSN: return h.MLSN;
        case RuKuMingXi: return h.RUKU_MINGXIJILUSN;
        case SCRQ: return h.SHENGCHANRIQI.toString(QStringLiteral("yyyy-MM-dd"));
        case PiHao: return h.CHANPINPIHAO;
        case MC: return h.MC;
        case GG: return h.GG;
        case SCDWDZ: return h.SCDWDZ;
        case DW: return h.DW;
        // Shows the codes after capture, so the figure moves when a capture is accepted while the
        // Before count stays hidden.
        case ZSMSL: return h.ZHUISUMA_SL_After;
        case ZongKuCun: return h.SL_ZONGKUCUN;
        case ZhangMian: return h.SL_ZHANGMIAN;
        case ShiJi: return h.SL_SHIJI;
        case YingKuiLiang: return h.YINGKUISHULIANG();
        case YingKui: return h.YINGKUILEIXING;
        case YuanYin: return h.YINGKUIYUANYIN;
        case JX: return h.JX;
        case BeiZhu: return h.BEIZHUXINXI;
        default: return {};
        }
    }

private:
    const TKuCunPanDianDan &m_doc;
};

namespace {
// The first of each pair must be a column name of the batch query, the second is its heading.
const QVector<QPair<QString, QString>> kPiCi = {
    {"SHENGCHANRIQI", "生产日期"}, {"CHANPINPIHAO", "批号"},   {"MLSN", "目录ID"},       {"MC", "项目名称"},
    {"GG", "规格"},               {"SL_ZONGKUCUN", "总库存"}, {"SHENGYUSHULIANG", "本批库存"}, {"DW", "单位"},
    {"RUKU_JJ", "本批进价"},      {"JX", "剂型"},             {"RUKU_SJ", "本批售价"},  {"YBLB", "医保类别"},
    {"SCDWDZ", "生产单位地址"},   {"YPSFJY", "基药"},         {"YPSFCFY", "处方药"}};

const QString kBuZhou = QStringLiteral(
    "第一步：批量生成全部尚有库存余量的药品库存批次盘点表,默认账实相符.\r\n"
    "第二步：逐个录入账实不符的盘盈、盘亏的药品盘点数据，或未批量生成的药品.");

} // namespace

TKuCunPanDianDengJiFrm::TKuCunPanDianDengJiFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("库存盘点登记"));
    // An accepted close deletes the window, and the document with it, so no pointer to it may be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Both capture paths, for the entry fields and for a grid line, go through this function. The
    // dialog works on the caller's list, and callers take the list over only when the result is
    // true.
    CaiJi = [this](TZhuiSuMaCaiJiList &lst, const QString &key) {
        TYaoPinZhuiSuMaCaiJiDlg dlg(this, m_pUSD, true, lst, key);
        return dlg.ShowModal() == GLO_ChuangKou_DuiHuaKuang::mrOk;
    };
    // showLines uses the model, grid and label, so the widgets must be built first.
    buildUi();
    showLines();
    JianSuo->Edit->setFocus();
}

TKuCunPanDianDengJiFrm::~TKuCunPanDianDengJiFrm() = default;

void TKuCunPanDianDengJiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *steps = new QLabel(kBuZhou, this);
    steps->setStyleSheet(QStringLiteral("color: #1f5fa8;"));
    head->addWidget(steps, 1);
    Button_PiLiangShengCheng = new QPushButton(QStringLiteral("批量生成"), this);
    Button_TiChuTiaoMu = new QPushButton(QStringLiteral("剔除品目"), this);
    Button_DanJuCunPan = new QPushButton(QStringLiteral("本单存盘"), this);
    Button_DaYinGuanLi = new QPushButton(QStringLiteral("打盘点单"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {Button_PiLiangShengCheng, Button_TiChuTiaoMu, Button_DanJuCunPan, Button_DaYinGuanLi, exit})
        head->addWidget(b);
    root->addLayout(head);

    auto *body = new QHBoxLayout;
    auto *entry = new QGroupBox(QStringLiteral("登入盘点品目"), this);
    entry->setFixedWidth(400);
    auto *ev = new QVBoxLayout(entry);
    auto *search = new QHBoxLayout;
    // The range is read each time the list is loaded, so a changed radio button takes effect at
    // the next load. The radio buttons are created further down, and the function must not run
    // before they exist.
    JianSuo = new TPinMuJianSuo(entry, [this] { return TKuCunPanDianDan::PiCiLieBiao(*MyDataModule(), fanWei()); },
                                kPiCi);
    JianSuo->Edit->setPlaceholderText(QStringLiteral("输入拼音检索"));
    JianSuo->Edit->setToolTip(QStringLiteral("检索盘点批次"));
    JianSuo->SheSaoMa([](const QString &code) { return TPinMuJianSuo::TiaoMaPinMu(*MyDataModule(), code); });
    search->addWidget(JianSuo, 1);
    ev->addLayout(search);
    auto *ranges = new QGridLayout;
    RadioButton_YouYuLiang = new QRadioButton(QStringLiteral("只检索有账面余量的批次"), entry);
    RadioButton_1Nian = new QRadioButton(QStringLiteral("检索近1年进货批次"), entry);
    RadioButton_3Nian = new QRadioButton(QStringLiteral("检索近3年进货批次"), entry);
    RadioButton_5Nian = new QRadioButton(QStringLiteral("检索近5年进货批次"), entry);
    // Matches the fallback of fanWei, which returns this range when none of the other three is
    // checked.
    RadioButton_YouYuLiang->setChecked(true);
    auto *group = new QButtonGroup(entry);
    int i = 0;
    for (QRadioButton *r : {RadioButton_YouYuLiang, RadioButton_1Nian, RadioButton_3Nian, RadioButton_5Nian}) {
        group->addButton(r);
        // Two buttons to a row: index 2 goes to row 1, column 0.
        ranges->addWidget(r, i / 2, i % 2);
        ++i;
    }
    ev->addLayout(ranges);
    auto *form = new QFormLayout;
    Edit_MC = readOnly(entry);
    Edit_GG = readOnly(entry);
    Edit_DW = readOnly(entry);
    Edit_SCDWDZ = readOnly(entry);
    Edit_SL_ZhangMian = readOnly(entry);
    Edit_SL_ShiJi = new QLineEdit(entry);
    // At most nine digits, so the number fits easily in 64 bits. Empty text also passes the
    // validator, which is why JiaoYanShuLiang still has to check the count.
    Edit_SL_ShiJi->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")),
                                                                Edit_SL_ShiJi));
    for (QLineEdit *e : {Edit_SL_ZhangMian, Edit_SL_ShiJi})
        e->setAlignment(Qt::AlignRight);
    ComboEdit_YingKuiYuanYin = new QComboBox(entry);
    ComboEdit_YingKuiYuanYin->setEditable(true);
    ComboEdit_YingKuiYuanYin->setMaxVisibleItems(20);
    ComboEdit_YingKuiYuanYin->addItems(
        {QStringLiteral("管理原因"), QStringLiteral("“一品多规”药品调剂"), QString(),
         QStringLiteral("---实物盈余常见原因----"), QStringLiteral("供货商多配货"), QStringLiteral("病人退药未上帐"),
         QStringLiteral("归还药品未登账"), QStringLiteral("启用系统历史库存录入"), QString(),
         QStringLiteral("---实物亏损常见原因----"), QStringLiteral("供货商少配货"), QStringLiteral("病人领药未下账"),
         QStringLiteral("借出药品未登账"), QStringLiteral("失窃"), QStringLiteral("损毁"), QStringLiteral("遗落")});
    // Adding items to an empty combo box selects the first one; without this a reason nobody chose
    // would be stored with the line.
    ComboEdit_YingKuiYuanYin->setCurrentIndex(-1);
    ComboEdit_YingKuiYuanYin->lineEdit()->setMaxLength(100);
    Edit_BeiZhu = new QLineEdit(entry);
    Edit_BeiZhu->setMaxLength(100);
    Edit_ZhuiSuMa_After = readOnly(entry);
    Edit_ZhuiSuMa_After->setPlaceholderText(QStringLiteral("(选填)双击采集"));
    // QLineEdit has no double-click signal, so eventFilter catches the event.
    Edit_ZhuiSuMa_After->installEventFilter(this);
    form->addRow(QStringLiteral("已选登入盘点品目名称"), Edit_MC);
    form->addRow(QStringLiteral("规格"), Edit_GG);
    form->addRow(QStringLiteral("单位"), Edit_DW);
    form->addRow(QStringLiteral("生产单位"), Edit_SCDWDZ);
    form->addRow(QStringLiteral("本批账面量"), Edit_SL_ZhangMian);
    form->addRow(QStringLiteral("本批实物量"), Edit_SL_ShiJi);
    form->addRow(QStringLiteral("盈/亏产生原因"), ComboEdit_YingKuiYuanYin);
    form->addRow(QStringLiteral("品目备注信息"), Edit_BeiZhu);
    form->addRow(QStringLiteral("双击采集追溯码"), Edit_ZhuiSuMa_After);
    ev->addLayout(form);
    Button_NaRuDengJi = new QPushButton(QStringLiteral("登入盘点"), entry);
    ev->addWidget(Button_NaRuDengJi);
    auto *note = new QLabel(QStringLiteral("( 存盘后,总账面数自动更新为盘点数量 )"), entry);
    note->setStyleSheet(QStringLiteral("color: #b03a2e;"));
    ev->addWidget(note);
    ev->addStretch();
    body->addWidget(entry);

    auto *right = new QVBoxLayout;
    auto *filterBar = new QHBoxLayout;
    Edit_ShaiXuan = new QLineEdit(this);
    Edit_ShaiXuan->setPlaceholderText(QStringLiteral("在表内筛选"));
    Edit_ShaiXuan->setClearButtonEnabled(true);
    filterBar->addWidget(new QLabel(QStringLiteral("本单盘点品目表(双击采集追溯码)："), this));
    filterBar->addStretch();
    filterBar->addWidget(Edit_ShaiXuan);
    right->addLayout(filterBar);
    m_model = new TPanDianHangModel(this, m_doc);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Filtering by name makes grid rows differ from document rows; DangQianHang maps them back.
    m_proxy->setFilterKeyColumn(TPanDianHangModel::MC);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    StringGrid = new QTableView(this);
    StringGrid->setModel(m_proxy);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->verticalHeader()->setDefaultSectionSize(24);
    StringGrid->verticalHeader()->hide();
    right->addWidget(StringGrid, 1);
    auto *bottom = new QHBoxLayout;
    Edit_DanJuBeiZhu = new QLineEdit(this);
    Edit_DanJuBeiZhu->setMaxLength(200);
    bottom->addWidget(new QLabel(QStringLiteral("本单备注信息"), this));
    bottom->addWidget(Edit_DanJuBeiZhu, 1);
    Label_TongJi = new QLabel(this);
    bottom->addWidget(Label_TongJi);
    right->addLayout(bottom);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    // Moving through the list only displays a batch; choosing one loads its book and codes for
    // entry.
    connect(JianSuo, &TPinMuJianSuo::DangQianBianHua, this, &TKuCunPanDianDengJiFrm::showCurrentBatch);
    connect(JianSuo, &TPinMuJianSuo::XuanDingLe, this, &TKuCunPanDianDengJiFrm::TianChongPiCiZhuiSuMa);
    connect(group, &QButtonGroup::buttonClicked, this, [this] { JianSuo->ChongXinJiaZai(); });
    // Enter moves on, the next field's text selected
    const QList<QWidget *> chain{Edit_SL_ShiJi, ComboEdit_YingKuiYuanYin->lineEdit(), Edit_BeiZhu, Button_NaRuDengJi};
    // The loop stops before the last element, so the cast meets line edits only; the button is a
    // target but never a source.
    for (int k = 0; k + 1 < chain.size(); ++k)
        connect(static_cast<QLineEdit *>(chain[k]), &QLineEdit::returnPressed, this, [next = chain[k + 1]] {
            next->setFocus();
            if (auto *e = qobject_cast<QLineEdit *>(next))
                e->selectAll();
        });
    // The typed text is matched literally, so characters with a meaning in regular expressions,
    // such as brackets in a name, need no escaping.
    connect(Edit_ShaiXuan, &QLineEdit::textChanged, this,
            [this](const QString &t) { m_proxy->setFilterFixedString(t.trimmed()); });
    connect(Button_NaRuDengJi, &QPushButton::clicked, this, &TKuCunPanDianDengJiFrm::Button_NaRuDengJiClick);
    connect(Button_PiLiangShengCheng, &QPushButton::clicked, this,
            &TKuCunPanDianDengJiFrm::Button_PiLiangShengChengClick);
    connect(Button_TiChuTiaoMu, &QPushButton::clicked, this, &TKuCunPanDianDengJiFrm::Button_TiChuTiaoMuClick);
    connect(Button_DanJuCunPan, &QPushButton::clicked, this, &TKuCunPanDianDengJiFrm::Button_DanJuCunPanClick);
    connect(Button_DaYinGuanLi, &QPushButton::clicked, this, &TKuCunPanDianDengJiFrm::Button_DaYinGuanLiClick);
    connect(StringGrid, &QTableView::doubleClicked, this, &TKuCunPanDianDengJiFrm::StringGridCellDblClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1340, 700);
}

TKuCunPanDianDan::FanWei TKuCunPanDianDengJiFrm::fanWei() const
{
    if (RadioButton_1Nian->isChecked())
        return TKuCunPanDianDan::FanWei::Jin1Nian;
    if (RadioButton_3Nian->isChecked())
        return TKuCunPanDianDan::FanWei::Jin3Nian;
    if (RadioButton_5Nian->isChecked())
        return TKuCunPanDianDan::FanWei::Jin5Nian;
    return TKuCunPanDianDan::FanWei::YouYuLiang;
}

bool TKuCunPanDianDengJiFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit_ZhuiSuMa_After && event->type() == QEvent::MouseButtonDblClick) {
        Edit_ZhuiSuMa_AfterDblClick();
        // Consumes the double click, so the line edit does not go on to its own word selection.
        return true;
    }
    return GLO_ChuangKou_DuoKaiChuangKou::eventFilter(watched, event);
}

// Returns nothing, which lets handlers refuse and leave in one statement.
void TKuCunPanDianDengJiFrm::refused(QWidget *at, const QString &text)
{
    TzqkFunPack::BaloonPopup(this, at, text);
    TzqkFunPack::AppendGlowEffect(at);
}

// Gives the row in the document, or -1 without a current row. If the filter leaves document rows 4
// and 9, the second visible row yields 9.
int TKuCunPanDianDengJiFrm::DangQianHang() const
{
    const QModelIndex i = StringGrid->currentIndex();
    return i.isValid() ? m_proxy->mapToSource(i).row() : -1;
}

// Fills the display fields only. m_piCi still names the batch chosen last, so the two can differ
// until another batch is chosen.
void TKuCunPanDianDengJiFrm::showCurrentBatch()
{
    auto t = [this](const char *f) { return JianSuo->ZhiDuan(QLatin1String(f)).toString().trimmed(); };
    Edit_MC->setText(t("MC"));
    Edit_GG->setText(t("GG"));
    Edit_DW->setText(t("DW"));
    Edit_SCDWDZ->setText(t("SCDWDZ"));
    Edit_SL_ZhangMian->setText(t("SHENGYUSHULIANG"));
}

void TKuCunPanDianDengJiFrm::TianChongPiCiZhuiSuMa()
{
    if (!JianSuo->YouDangQian())
        return;
    showCurrentBatch();
    // The values of the list are taken first as a fallback; they stand if the fresh read below
    // fails or finds no such batch.
    m_piCi = JianSuo->ZhiDuan(QStringLiteral("RUKU_MINGXIJILUSN")).toLongLong();
    m_zhangMian = JianSuo->ZhiDuan(QStringLiteral("SHENGYUSHULIANG")).toLongLong();
    m_zongKuCun = JianSuo->ZhiDuan(QStringLiteral("SL_ZONGKUCUN")).toLongLong();
    QStringList codes;
    try {
        // the book as it is now: the list may have been read long before this batch is counted
        TKuCunPanDianDan::DangQianKuCun(*MyDataModule(), m_piCi, m_zhangMian, m_zongKuCun);
        codes = TKuCunPanDianDan::PiCiMa(*MyDataModule(), m_piCi);
    } catch (const std::exception &e) {
        // Entry goes on after the message: a failed read leaves the code list empty but does not
        // stop the count.
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Replaces the figure showCurrentBatch took from the list, so the user sees the book the count
    // will be checked against.
    Edit_SL_ZhangMian->setText(QString::number(m_zhangMian));
    // Both start from the stored codes; a capture changes only m_maAfter, which keeps the earlier
    // state for the line.
    m_maBefore = m_maAfter = codes.isEmpty() ? QString() : TzqkFunPack_Text::_StrArrToBase64Str(codes);
    Edit_ZhuiSuMa_After->setText(QString::number(codes.size()));
    Edit_SL_ShiJi->setFocus();
    Edit_SL_ShiJi->selectAll();
}

void TKuCunPanDianDengJiFrm::Edit_ZhuiSuMa_AfterDblClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_NaRuDengJi, TKuCunPanDianDan::YiCunPanWenBen);
    if (m_piCi <= 0 || !JianSuo->YouDangQian())
        return refused(JianSuo->Edit, TKuCunPanDianDan::QingJianSuoWenBen);
    auto f = [this](const char *n) { return JianSuo->ZhiDuan(QLatin1String(n)).toString().trimmed(); };
    _ZhuiSuMa_CaiJiJieDian l;
    // This batch has no line and so no line id yet; -1 serves as key for the single entry and is
    // passed to CaiJi as well.
    l.WeiYiJiLuHao = QStringLiteral("-1");
    l.MLSN = JianSuo->ZhiDuan(QStringLiteral("MLSN")).toLongLong();
    l.MC = f("MC");
    l.GG = f("GG");
    l.DW = f("DW");
    l.SCDWDZ = f("SCDWDZ");
    l.JX = f("JX");
    l.CHANPINPIHAO = f("CHANPINPIHAO");
    bool ok = false;
    const qint64 sl = Edit_SL_ShiJi->text().trimmed().toLongLong(&ok);
    // The capture gets a quantity of at least 1: "24" gives 24, while an empty field or "0" gives
    // 1.
    l.SL = ok && sl > 0 ? sl : 1;
    l.ZHUISUMA_BASE64 = m_maAfter;
    TZhuiSuMaCaiJiList lst{l};
    // Leaving here keeps m_maAfter and the displayed number as they were.
    if (!CaiJi(lst, QStringLiteral("-1")) || lst.isEmpty())
        return;
    m_maAfter = lst.first().ZHUISUMA_BASE64;
    QStringList codes;
    Edit_ZhuiSuMa_After->setText(QString::number(std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(m_maAfter, codes))));
}

void TKuCunPanDianDengJiFrm::Button_NaRuDengJiClick()
{
    // A line hidden by the filter has no row in the proxy, so the filter must be empty for the new
    // line to be selected at the end.
    Edit_ShaiXuan->clear();
    if (m_doc.YiCunPan())
        return refused(Button_NaRuDengJi, TKuCunPanDianDan::YiCunPanWenBen);
    if (m_piCi <= 0 || !JianSuo->YouDangQian())
        return refused(JianSuo->Edit, TKuCunPanDianDan::QingJianSuoWenBen);
    // the count is checked before an existing line of the batch is given up for it
    qint64 shiji = -1;
    const QString bad = TKuCunPanDianDan::JiaoYanShuLiang(Edit_SL_ShiJi->text(), m_zhangMian, shiji);
    if (!bad.isEmpty()) {
        refused(Edit_SL_ShiJi, bad);
        Edit_SL_ShiJi->setFocus();
        return;
    }
    Hang h = TKuCunPanDianDan::HangOf([this](const QString &f) { return JianSuo->ZhiDuan(f); }, shiji);
    // The search box may have moved on since the batch was chosen. Book, codes and count belong to
    // m_piCi, so with 301 loaded and 305 now current the entry is refused instead of mixing two
    // batches.
    if (h.RUKU_MINGXIJILUSN != m_piCi)
        return refused(JianSuo->Edit, TKuCunPanDianDan::QingJianSuoWenBen);
    // Asked before an id is drawn, so declining uses up no sequence value and leaves the old line
    // in place.
    if (m_doc.HangOfBatch(m_piCi) >= 0 &&
        TzqkFunPack::MessageBox_Confirm(TKuCunPanDianDan::ChongFuWenTi(h.MC)) != TzqkFunPack::mrYes)
        return;
    // The id is fetched before the document is touched; if that fails, an earlier line of the
    // batch is still there.
    try {
        h.MINGXIJILUSN = MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // HangOf took the quantities from the search list; these are the ones read when the batch was
    // chosen, and the count was checked against this book. TianJia then derives gain or loss from
    // them.
    h.SL_ZHANGMIAN = m_zhangMian;
    h.SL_ZONGKUCUN = m_zongKuCun;
    h.BEIZHUXINXI = Edit_BeiZhu->text().trimmed();
    h.YINGKUIYUANYIN = ComboEdit_YingKuiYuanYin->currentText().trimmed();
    QStringList codes;
    h.ZHUISUMA_BASE64_After = m_maAfter;
    // Only the returned number is used, limited to 0 from below; `codes` just receives the decoded
    // list and is reused for the second call.
    h.ZHUISUMA_SL_After = std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(m_maAfter, codes));
    h.ZHUISUMA_BASE64_Before = m_maBefore;
    h.ZHUISUMA_SL_Before = std::max(0, TzqkFunPack_Text::_Base64StrToStrArr(m_maBefore, codes));
    m_doc.TianJia(h);
    showLines();
    // TianJia inserts in sorted order, so the line is seldom at the end and its row has to be
    // looked up.
    const int row = m_doc.HangOfBatch(h.RUKU_MINGXIJILUSN);
    StringGrid->setCurrentIndex(m_proxy->mapFromSource(m_model->index(row, TPanDianHangModel::MC)));
    clearEntry();
}

void TKuCunPanDianDengJiFrm::clearEntry()
{
    Edit_SL_ShiJi->clear();
    // Both calls are needed: a typed reason is not tied to an index, and setting -1 again when it
    // is already -1 would leave that text standing.
    ComboEdit_YingKuiYuanYin->setCurrentIndex(-1);
    ComboEdit_YingKuiYuanYin->setEditText(QString());
    Edit_BeiZhu->clear();
    Edit_ZhuiSuMa_After->clear();
    m_maBefore.clear();
    m_maAfter.clear();
    JianSuo->Edit->selectAll();
    JianSuo->Edit->setFocus();
}

void TKuCunPanDianDengJiFrm::Button_PiLiangShengChengClick()
{
    Edit_ShaiXuan->clear();
    if (m_doc.YiCunPan())
        return refused(Button_PiLiangShengCheng, TKuCunPanDianDan::YiCunPanWenBen);
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("将要批量生成盘点第一步数据,会清空当前数据,确认批量生成吗?")) !=
        TzqkFunPack::mrYes)
        return;
    // Minimum and maximum both 0 give a busy indicator, as the number of batches is not known
    // before the query returns.
    QProgressDialog progress(QStringLiteral("正在读取全部尚有库存余量的批次..."), QString(), 0, 0, this);
    progress.setWindowTitle(windowTitle());
    progress.setMinimumDuration(300);
    progress.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TMyDataModule &dm = *MyDataModule();
        const fb::DataSet batches = TKuCunPanDianDan::ShengChengPiCi(dm);
        const QHash<qint64, QStringList> codes = TKuCunPanDianDan::WeiChuKuMa(dm);
        // One id per batch is reserved as a block, because PiLiangShengCheng counts up from the
        // first. Without batches nothing is reserved, and the 0 is not used.
        const qint64 first = batches.rowCount() > 0
                                 ? dm.DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB02"), batches.rowCount())
                                 : 0;
        // The old lines are dropped only in here, after the reads and the reservation have
        // succeeded, so a database error leaves the document as it was.
        m_doc.PiLiangShengCheng(batches, codes, first);
    } catch (const std::exception &e) {
        // Override cursors are stacked, so the failing path needs its own restore before the
        // message appears.
        QApplication::restoreOverrideCursor();
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    QApplication::restoreOverrideCursor();
    progress.close();
    showLines();
    // Taken from the proxy, so this is the first row as displayed.
    if (m_model->rowCount() > 0)
        StringGrid->setCurrentIndex(m_proxy->index(0, TPanDianHangModel::MC));
    TzqkFunPack::MessageBox_Information(QString::number(m_doc.Hangs().size()));
}

void TKuCunPanDianDengJiFrm::Button_TiChuTiaoMuClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_TiChuTiaoMu, TKuCunPanDianDan::YiCunPanWenBen);
    // Already a row of the document, as TiChuWenTi and TiChu require; -1 must not reach
    // TiChuWenTi, which does no check.
    const int row = DangQianHang();
    if (row < 0)
        return;
    if (TzqkFunPack::MessageBox_Confirm(m_doc.TiChuWenTi(row)) != TzqkFunPack::mrYes)
        return;
    m_doc.TiChu(row);
    showLines();
}

void TKuCunPanDianDengJiFrm::StringGridCellDblClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_TiChuTiaoMu, TKuCunPanDianDan::YiCunPanWenBen);
    const int row = DangQianHang();
    if (row < 0)
        return;
    // All lines go to the capture, not just the one clicked; the id passed with them names that
    // line. One session can therefore change the codes of several lines, and JieShouCaiJi takes
    // them all back.
    TZhuiSuMaCaiJiList lst = m_doc.CaiJiLieBiao();
    // The list is a separate copy, so a cancelled capture leaves the document unchanged.
    if (!CaiJi(lst, QString::number(m_doc.Hangs().at(row).MINGXIJILUSN)))
        return;
    m_doc.JieShouCaiJi(lst);
    showLines();
    // The capture neither moves nor removes lines, so the row is still the same one; the reset in
    // showLines had dropped it as current.
    StringGrid->setCurrentIndex(m_proxy->mapFromSource(m_model->index(row, TPanDianHangModel::MC)));
}

void TKuCunPanDianDengJiFrm::showLines()
{
    // The model is reset first, so the grid and the row count used below reflect the document as
    // it is now.
    m_model->reset();
    const TKuCunPanDianDan::TongJi t = m_doc.Tongji();
    Label_TongJi->setText(QStringLiteral("共 %1 条：相符 %2，盘盈 %3，盘亏 %4").arg(t.zong).arg(t.xiangFu).arg(t.panYing).arg(t.panKui));
    // Fitting columns to their contents costs time on a long list, so up to 500 lines are fitted
    // and from 501 on the widths stay as they are.
    if (m_model->rowCount() <= 500)
        StringGrid->resizeColumnsToContents();
}

void TKuCunPanDianDengJiFrm::Button_DanJuCunPanClick()
{
    if (m_doc.YiCunPan())
        return refused(Button_DanJuCunPan, QStringLiteral("本单已经存盘,不能重复存盘,你可以打印盘点单"));
    // Brings all lines back into view before the question, whose totals cover the whole document
    // and not the filtered part.
    Edit_ShaiXuan->clear();
    if (m_doc.Hangs().isEmpty())
        return;
    if (TzqkFunPack::MessageBox_Confirm(m_doc.CunPanWenTi()) != TzqkFunPack::mrYes)
        return;
    const int total = int(m_doc.Hangs().size());
    QProgressDialog progress(QStringLiteral("正在存盘..."), QStringLiteral("取消"), 0, total, this);
    progress.setWindowTitle(windowTitle());
    progress.setMinimumDuration(500);
    QString error;
    // The dialog is updated at multiples of 50 and at the end, so 120 lines report at 50, 100 and
    // 120. The cancel button is checked on every call, and false passes the cancel on to the save.
    const bool ok = m_doc.CunPan(*MyDataModule(), m_pUSD, Edit_DanJuBeiZhu->text(), error, [&](int done) {
        if (done % 50 == 0 || done == total)
            progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.close();
    // CunPan can fail without giving a reason, hence the general text. The document has no number
    // then and stays editable.
    if (!ok)
        return TzqkFunPack::MessageBox_Error(error.isEmpty() ? QStringLiteral("操作失败!") : error);
    // The remark went into the save, so it may no longer change. The lines stay on display, and
    // the window remains open for printing.
    Edit_DanJuBeiZhu->setReadOnly(true);
    if (m_model->rowCount() > 0)
        StringGrid->setCurrentIndex(m_proxy->index(0, TPanDianHangModel::MC));
    TzqkFunPack::MessageBox_Information(QStringLiteral("盘点存盘成功，盘点品目账面数量已调整同实物数量一致!"));
}

void TKuCunPanDianDengJiFrm::Button_DaYinGuanLiClick()
{
    // Before a save DanJuHao is -1, which names no document to print.
    if (!m_doc.YiCunPan())
        return refused(Button_DanJuCunPan, QStringLiteral("盘点单需要存盘后才能打印"));
    KuCunDanJuDaYin::DaYin(this, &m_pUSD, QStringLiteral("库存盘点表"), m_doc.DanJuHao());
}

void TKuCunPanDianDengJiFrm::closeEvent(QCloseEvent *e)
{
    // Asks only when lines would be lost. A saved or empty document closes at once, even if
    // something is still typed in the entry fields.
    if (!m_doc.YiCunPan() && !m_doc.Hangs().isEmpty() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?")) != TzqkFunPack::mrYes) {
        // Ignoring the event keeps the window open; returning here also keeps the base class from
        // handling the refused close.
        e->ignore();
        return;
    }
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}
