/*
 * Registers destroyed medical supplies in batches on one tab, and searches and cancels registered
 * entries on the other. Typing in the search box filters the catalogue through refilter, the
 * highlighted match fills the read-only item fields, and Button_NaRuDengJiClick checks the input
 * and adds a record to m_batch. The batch exists only in memory until the cunPan callback hands it
 * to the data module. m_matches holds positions in m_3ml, and m_batch has the same order as the
 * rows on screen; the code that turns a row into an item or a record relies on both.
 */
#include "UYiLiaoYongPinHuiSunDengJiFrm.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/T3MLResultModel.h"
#include "widgets/UFormParts.h"
#include "widgets/UCataloguePopup.h"
#include "widgets/URiQiFanWei.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// The catalogue categories that refilter lets through; items of other categories cannot be found
// in the search box. The list is built on the first call and then shared by reference.
const QStringList &TYiLiaoYongPinHuiSunDengJiFrm::DaLei()
{
    static const QStringList l = {"诊疗", "检验", "检查", "卫材", "其他"};
    return l;
}
// This list and the two after it are suggestions for editable boxes. The record stores the text of
// the box, so an entry may hold wording that is not listed here.
const QStringList &TYiLiaoYongPinHuiSunDengJiFrm::XiaoDuFangShi()
{
    static const QStringList l = {"含氯消毒液浸泡消毒", "高温消毒", "紫外线消毒"};
    return l;
}
const QStringList &TYiLiaoYongPinHuiSunDengJiFrm::HuiSunFangShi()
{
    static const QStringList l = {"剪切毁型", "粉碎毁型", "外观毁型"};
    return l;
}
const QStringList &TYiLiaoYongPinHuiSunDengJiFrm::ZhongMoChuLi()
{
    static const QStringList l = {"毁型后送医疗垃圾站", "焚烧后送医疗垃圾站", "送医疗垃圾站统一处理", "定点医疗垃圾回收统一处理"};
    return l;
}

// Returns the entries of a period, oldest first, with MINGXIJILUHAO deciding the order within one
// day. A.* also brings in MINGXIJILUHAO itself, which has no column on screen but which
// Button_RuKuDanGuanHuClick needs to cancel an entry. The user table is joined twice, for the
// operator and for the supervisor.
fb::DataSet TYiLiaoYongPinHuiSunDengJiFrm::ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn)
{
    TChaXunYuJu q(QStringLiteral(
        "SELECT A.*, B.USERNAME AS CAOZUOYUANMINGCHENG, C.USERNAME AS JIANDUYUANMINGCHENG,"
        " D.MINGCHENG AS GONGHUOSHANGMINGCHENG"
        " FROM G_YLYP_HSDJ A LEFT JOIN G_AE01_A1 B ON A.CAOZUOYUANSN = B.USERSN"
        " LEFT JOIN G_AE01_A1 C ON A.JIANDUYUANSN = C.USERSN"
        " LEFT JOIN G_GONGHUOSHANG D ON A.GONGHUOSHANGSN = D.GONGHUOSHANGSN"
        " WHERE A.HUISUNRIQI >= :SQLDt1 AND A.HUISUNRIQI <= :SQLDt2"));
    q.ChongZhi();
    q.TianJiaId(QStringLiteral("A.MLSN"), mlsn);
    q.TianJia(QStringLiteral(" ORDER BY A.HUISUNRIQI ASC, A.MINGXIJILUHAO ASC"));
    q.SheRiQi(from, to);
    return q.ZhiXing(dm);
}

TYiLiaoYongPinHuiSunDengJiFrm::TYiLiaoYongPinHuiSunDengJiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("医疗用品毁损登记"))
{
    Tabs = new QTabWidget(this);
    ZhuBuJu()->addWidget(Tabs, 1);

    // ---- the batch
    auto *entry = new QWidget(Tabs);
    auto *ev = new QVBoxLayout(entry);
    auto *form = new QGridLayout;
    Edit_3MLJianSuo = new QLineEdit(entry);
    Edit_3MLJianSuo->setPlaceholderText(QStringLiteral("输入名称或检索码"));
    // Sends the key events of the search box through eventFilter, which drives the drop-down list
    // while the focus stays in the box.
    Edit_3MLJianSuo->installEventFilter(this);
    Edit_MC = readOnly(entry);
    Edit_GG = readOnly(entry);
    Edit_DW = readOnly(entry);
    Edit_SCDW = readOnly(entry);
    Edit_HuiSunShuLiang = new QLineEdit(entry);
    // Three characters limit the quantity to 999 at most.
    Edit_HuiSunShuLiang->setMaxLength(3);
    // The default is the server's date, so a wrong clock on the workstation does not end up in the
    // register. The format matches the eight digits that are read back in Button_NaRuDengJiClick.
    Edit_HuiSunRiQi = new QLineEdit(TRiQiFanWei::serverToday().toString(QStringLiteral("yyyyMMdd")), entry);
    Edit_HuiSunRiQi->setMaxLength(8);
    Edit_YouXiaoRiQi = new QLineEdit(entry);
    Edit_YouXiaoRiQi->setMaxLength(8);
    Edit_YouXiaoRiQi->setPlaceholderText(QStringLiteral("如 20210318"));
    Edit_ChanPinPiHao = new QLineEdit(entry);
    Edit_BeiZhuXinXi = new QLineEdit(entry);
    ComboBox_GongHuoShang = new QComboBox(entry);
    ComboBox_CaoZuoYuan = new QComboBox(entry);
    ComboBox_JianDuYuan = new QComboBox(entry);
    ComboBox_XiaoDuFangShi = editableChoice(entry, XiaoDuFangShi(), 200);
    ComboBox_HuiSunFangShi = editableChoice(entry, HuiSunFangShi(), 200);
    ComboBox_ZhongMoChuLi = editableChoice(entry, ZhongMoChuLi(), 200);
    // Each logical column takes two grid columns, the label and then the field: col 2 puts the
    // label in grid column 4 and the field in 5.
    auto put = [&](int row, int col, const QString &label, QWidget *w) {
        form->addWidget(new QLabel(label, entry), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("检索毁损品目"), Edit_3MLJianSuo);
    put(0, 1, QStringLiteral("已选毁损品目名称"), Edit_MC);
    put(0, 2, QStringLiteral("规格"), Edit_GG);
    put(1, 0, QStringLiteral("单位"), Edit_DW);
    put(1, 1, QStringLiteral("生产单位"), Edit_SCDW);
    put(1, 2, QStringLiteral("产品供货商"), ComboBox_GongHuoShang);
    put(2, 0, QStringLiteral("毁损数量"), Edit_HuiSunShuLiang);
    put(2, 1, QStringLiteral("有效日期"), Edit_YouXiaoRiQi);
    put(2, 2, QStringLiteral("产品批号"), Edit_ChanPinPiHao);
    put(3, 0, QStringLiteral("毁损日期"), Edit_HuiSunRiQi);
    put(3, 1, QStringLiteral("操作者"), ComboBox_CaoZuoYuan);
    put(3, 2, QStringLiteral("监督者"), ComboBox_JianDuYuan);
    put(4, 0, QStringLiteral("消毒方式"), ComboBox_XiaoDuFangShi);
    put(4, 1, QStringLiteral("毁损方式"), ComboBox_HuiSunFangShi);
    put(4, 2, QStringLiteral("终末处理"), ComboBox_ZhongMoChuLi);
    put(5, 0, QStringLiteral("备注信息"), Edit_BeiZhuXinXi);
    // 1, 3 and 5 are the field columns, so extra width goes to the fields and not to the labels.
    for (int c : {1, 3, 5})
        form->setColumnStretch(c, 1);
    ev->addLayout(form);
    // The 13 headings must stay in the order in which showBatch lists its values, as the two are
    // matched by position.
    PiLiang = new TPiLiangDengJi(entry, ev, QStringLiteral("本次毁损品目表："),
                                 {"毁损日期", "目录ID", "名称", "规格", "毁损数量", "单位", "生产厂家", "有效日期",
                                  "产品批号", "消毒方式", "毁损方式", "终末处理", "备注信息"},
                                 QStringLiteral("剔除品目"));
    Tabs->addTab(entry, QStringLiteral("医疗用品毁损登记"));
    // The search box is left out because eventFilter already gives its Enter key another meaning.
    DengJiGongJu::HuiCheXiaYiGe(this, {ComboBox_GongHuoShang, Edit_HuiSunShuLiang, Edit_YouXiaoRiQi,
                                       Edit_ChanPinPiHao, Edit_HuiSunRiQi, ComboBox_CaoZuoYuan, ComboBox_JianDuYuan,
                                       ComboBox_XiaoDuFangShi, ComboBox_HuiSunFangShi, ComboBox_ZhongMoChuLi,
                                       Edit_BeiZhuXinXi});

    // the drop-down of matches, under the search box
    using C = T3MLResultModel;
    // The model works on m_3ml and m_matches, so it has to be reset after m_matches changes, as
    // refilter does.
    m_model = new T3MLResultModel(m_3ml, m_matches, this,
                                  {{C::Category, "大类"}, {C::Id, "目录ID"}, {C::Name, "项目名称"}, {C::Form, "剂型"},
                                   {C::Spec, "规格"}, {C::Stock, "库存量"}, {C::Unit, "单位"}, {C::CostPrice, "进价"},
                                   {C::SalePrice, "售价"}, {C::Insurance, "医保类别"}, {C::Maker, "生产单位地址"},
                                   {C::Essential, "基药"}, {C::Prescription, "处方药"}});
    const CataloguePopup popup = makeCataloguePopup(this, m_model);
    Popup_3ML = popup.frame;
    StringGrid_3ML = popup.grid;
    connect(StringGrid_3ML, &QTableView::doubleClicked, this, [this] { pick(); });
    // Moving the highlight updates the item fields at once, before anything is picked. The
    // connection has to follow the creation of the popup with its model, since a view gets a new
    // selection model whenever a model is set.
    connect(StringGrid_3ML->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrent(); });

    // The callbacks get a grid row and use it directly as an index into m_batch, which works
    // because showBatch writes the rows in batch order.
    PiLiang->tiChuWenBen = [this](int r) {
        const _YiLiaoYongPinHuiSunDengJiRec &x = m_batch.at(r);
        return QStringLiteral("确认剔除该毁损品目吗?\r\n名称: %1\r\n规格: %2\r\n单位: %3\r\n毁损数量: %4")
            .arg(x.MC, x.GG, x.DW)
            .arg(x.HUISUNSHULIANG);
    };
    PiLiang->tiChu = [this](int r) {
        // The grid has to be redrawn after the removal, otherwise later rows would point at the
        // wrong record.
        m_batch.removeAt(r);
        showBatch();
    };
    // Saves the whole batch in one call and passes the outcome back to PiLiang.
    PiLiang->cunPan = [this] { return MyDataModule()->YiLiaoYongPinHuiSunDengJi_ZengJia(m_pUSD, m_batch); };
    PiLiang->qingKong = [this] {
        m_batch.clear();
        showBatch();
    };
    connect(PiLiang->Button_NaRuDengJi, &QPushButton::clicked, this,
            &TYiLiaoYongPinHuiSunDengJiFrm::Button_NaRuDengJiClick);

    // ---- the query
    auto *query = new QWidget(Tabs);
    auto *qv = new QVBoxLayout(query);
    Page.build(query, qv, &m_pUSD, QStringLiteral("毁损起始日期"), QStringLiteral("毁损截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid_ChaXun"), QStringLiteral("MC"));
    Edit_ZhiDing3ML = Page.TianJiaXuanZe(QStringLiteral("指定毁损品目"), QStringLiteral("(全部)"));
    Button_RuKuDanGuanHu = new QPushButton(QStringLiteral("单个撤销登记"), query);
    Page.bar->addWidget(Button_RuKuDanGuanHu);
    Tabs->addTab(query, QStringLiteral("毁损登记数据查询"));
    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TYiLiaoYongPinHuiSunDengJiFrm::Button_ChaXunClick);
    connect(Edit_ZhiDing3ML->Button, &QPushButton::clicked, this,
            &TYiLiaoYongPinHuiSunDengJiFrm::CornerButton_ZhiDing3MLClick);
    connect(Button_RuKuDanGuanHu, &QPushButton::clicked, this,
            &TYiLiaoYongPinHuiSunDengJiFrm::Button_RuKuDanGuanHuClick);

    try {
        // One read of the operators serves both boxes. If it throws, none of the three boxes is
        // filled; if only the suppliers fail, the two operator boxes keep their lists. The window
        // opens in either case.
        const fb::DataSet ops =
            ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(), ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId);
        DengJiGongJu::TianCaoZuoYuan(ComboBox_CaoZuoYuan, ops);
        DengJiGongJu::TianCaoZuoYuan(ComboBox_JianDuYuan, ops);
        DengJiGongJu::TianGongHuoShang(ComboBox_GongHuoShang, DengJiGongJu::GongHuoShangLieBiao());
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    WanCheng();
}

TYiLiaoYongPinHuiSunDengJiFrm::~TYiLiaoYongPinHuiSunDengJiFrm() = default;

// ---- the item search

void TYiLiaoYongPinHuiSunDengJiFrm::load()
{
    // The catalogue is read on the first search, not when the window opens.
    if (m_loaded)
        return;
    try {
        m_3ml.Load(MyDataModule()->MenZhenYiZhu_DuQuMuLu(false));
        // Set only after a successful load, so a failed read is tried again at the next search.
        m_loaded = true;
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// Rebuilds the matches for the current search text. The order matters: filter and sort m_matches,
// then reset the model, then select the first row, because selecting a row makes showCurrent look
// it up in m_matches.
void TYiLiaoYongPinHuiSunDengJiFrm::refilter()
{
    load();
    m_matches = m_3ml.FilterCategories(DaLei(), {}, Edit_3MLJianSuo->text());
    // by category, then the catalogue's own order of name and 规格
    m_3ml.Sort(m_matches, 0, true);
    m_model->reset();
    if (!m_matches.isEmpty())
        StringGrid_3ML->selectRow(0);
    // Called directly as well, because with no matches no row is selected and no signal comes; the
    // fields would keep showing the previous item.
    showCurrent();
}

// Does from code what typing does. setText causes no key release, so the filter and the list have
// to be started here.
void TYiLiaoYongPinHuiSunDengJiFrm::SouSuo(const QString &text)
{
    Edit_3MLJianSuo->setText(text);
    refilter();
    showList(true);
}

void TYiLiaoYongPinHuiSunDengJiFrm::showList(bool show)
{
    if (!show) {
        Popup_3ML->hide();
        return;
    }
    // The position is worked out at every opening, so the list follows the search box when the
    // window has been resized.
    placeCataloguePopup(Popup_3ML, Edit_3MLJianSuo, this, 980, 300);
    Popup_3ML->raise();
    Popup_3ML->show();
}

// Turns the highlighted row into a position in m_3ml, or -1 if there is none. With m_matches {12,
// 40}, row 1 gives 40, while row -1 or row 2 gives -1.
int TYiLiaoYongPinHuiSunDengJiFrm::currentItem() const
{
    const int r = StringGrid_3ML->currentIndex().row();
    return r >= 0 && r < m_matches.size() ? m_matches.at(r) : -1;
}

void TYiLiaoYongPinHuiSunDengJiFrm::showCurrent()
{
    const int i = currentItem();
    // Stands in when nothing is highlighted, so the four fields go blank. It needs a name of its
    // own because the reference below may bind to it.
    const T3MLItem none;
    const T3MLItem &it = i >= 0 ? m_3ml.at(i) : none;
    Edit_MC->setText(it.MC.trimmed());
    Edit_GG->setText(it.GG.trimmed());
    Edit_DW->setText(it.DW.trimmed());
    Edit_SCDW->setText(it.SCDWDZ.trimmed());
}

// The item fields already follow the highlight, so picking only closes the list and moves on to
// the quantity.
void TYiLiaoYongPinHuiSunDengJiFrm::pick()
{
    showList(false);
    Edit_HuiSunShuLiang->clear();
    Edit_HuiSunShuLiang->setFocus();
}

bool TYiLiaoYongPinHuiSunDengJiFrm::eventFilter(QObject *o, QEvent *e)
{
    if (o == Edit_3MLJianSuo && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            // The arrows move the highlight only while the list is open, but they are consumed
            // either way and never reach the edit.
            if (Popup_3ML->isVisible())
                stepCataloguePopup(StringGrid_3ML, int(m_matches.size()), k->key() == Qt::Key_Down);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter picks the highlighted match when the list is open, and runs the search when it
            // is closed. With an open list and no matches it does nothing.
            if (Popup_3ML->isVisible() && !m_matches.isEmpty())
                pick();
            else if (!Popup_3ML->isVisible()) {
                refilter();
                showList(true);
            }
            return true;
        case Qt::Key_Escape:
            // Escape is consumed here, so it closes the list and goes no further.
            showList(false);
            return true;
        default:
            break;
        }
    }
    // The filter runs on release because the edit has taken in the character by then; at the press
    // its text would be one key behind. The keys handled above are skipped, or releasing Escape
    // would reopen the list it has just closed. Other keys, Shift for example, also refilter and
    // open the list.
    if (o == Edit_3MLJianSuo && e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_Return && key != Qt::Key_Enter
            && key != Qt::Key_Escape) {
            refilter();
            showList(true);
        }
    }
    return TChaXunChuangKou::eventFilter(o, e);
}

// ---- the batch

void TYiLiaoYongPinHuiSunDengJiFrm::showBatch()
{
    // Values are placed by position under the headings given to PiLiang in the constructor, so a
    // new column has to be added in both places.
    QList<QStringList> rows;
    for (const _YiLiaoYongPinHuiSunDengJiRec &x : std::as_const(m_batch))
        rows << QStringList{x.HUISUNRIQI.toString(QStringLiteral("yyyy-MM-dd")),
                            QString::number(x.MLSN),
                            x.MC,
                            x.GG,
                            QString::number(x.HUISUNSHULIANG),
                            x.DW,
                            x.SCDWDZ,
                            x.YOUXIAORIQI.toString(QStringLiteral("yyyy-MM-dd")),
                            x.CHANPINPIHAO,
                            x.XIAODUFANGSHI,
                            x.HUISUNFANGSHI,
                            x.ZHONGMOCHULI,
                            x.BEIZHUXINXI};
    PiLiang->ShuaXin(rows);
}

void TYiLiaoYongPinHuiSunDengJiFrm::Button_NaRuDengJiClick()
{
    const int i = currentItem();
    // A catalogue item with a blank name is refused like a missing selection.
    if (i < 0 || Edit_MC->text().isEmpty()) {
        DengJiGongJu::BiaoJi(this, Edit_3MLJianSuo, QStringLiteral("请先检索一个毁损品目,再录数量等信息后登记"));
        return;
    }
    const T3MLItem &it = m_3ml.at(i);
    // A batch may hold a catalogue id once. The comparison uses MLSN and not the name, so two
    // items that share a name can both be entered.
    for (const _YiLiaoYongPinHuiSunDengJiRec &x : std::as_const(m_batch))
        if (x.MLSN == it.MLSN) {
            DengJiGongJu::BiaoJi(this, Edit_MC,
                                 QStringLiteral("你选择的毁损品目 < %1 > 本批已经有了,不能重复录入.如需要修改,可以剔除重新录入")
                                     .arg(it.MC.trimmed()));
            return;
        }
    const int sl = DengJiJianCha::ShuLiang(Edit_HuiSunShuLiang->text());
    // A negative result means that the text was refused.
    if (sl < 0) {
        // its own text: the search message would send the operator to the wrong field
        DengJiGongJu::BiaoJi(this, Edit_HuiSunShuLiang, QStringLiteral("毁损数量必须是大于0的整数"));
        return;
    }
    const QString dateRefusal = QStringLiteral("日期输入错误,请输入形如 :20210318格式");
    // Eight digits such as 20210318 are read as 18 March 2021; text that gives no valid date is
    // refused with the focus on that field.
    const QDate youxiao = DengJiJianCha::RiQi8(Edit_YouXiaoRiQi->text());
    if (!youxiao.isValid()) {
        DengJiGongJu::BiaoJi(this, Edit_YouXiaoRiQi, dateRefusal);
        return;
    }
    const QDate huisun = DengJiJianCha::RiQi8(Edit_HuiSunRiQi->text());
    if (!huisun.isValid()) {
        DengJiGongJu::BiaoJi(this, Edit_HuiSunRiQi, dateRefusal);
        return;
    }
    // every entry names who did it, who supervised and who supplied the item
    for (QComboBox *c : {ComboBox_GongHuoShang, ComboBox_CaoZuoYuan, ComboBox_JianDuYuan})
        if (DengJiGongJu::XuanZhongId(c) < 0) {
            // The message starts with the text the box is showing, so the same line serves all
            // three boxes.
            DengJiGongJu::BiaoJi(this, c, c->currentText() + QStringLiteral(",不能登记"));
            return;
        }
    _YiLiaoYongPinHuiSunDengJiRec x;
    try {
        // The number is fetched after the checks, so refused input uses none up. If the fetch
        // fails, the batch and the input stay as they were. A record later taken out of the batch
        // leaves a gap in the numbers.
        x.MINGXIJILUHAO = MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    x.HUISUNRIQI = huisun;
    x.YOUXIAORIQI = youxiao;
    x.CAOZUOYUANSN = DengJiGongJu::XuanZhongId(ComboBox_CaoZuoYuan);
    x.JIANDUYUANSN = DengJiGongJu::XuanZhongId(ComboBox_JianDuYuan);
    x.GONGHUOSHANGSN = DengJiGongJu::XuanZhongId(ComboBox_GongHuoShang);
    // The item data is copied into the record, so it stays the same when the search highlight
    // moves on.
    x.MLSN = it.MLSN;
    x.MC = it.MC.trimmed();
    x.GG = it.GG.trimmed();
    x.DW = it.DW.trimmed();
    x.SCDWDZ = it.SCDWDZ.trimmed();
    x.HUISUNSHULIANG = sl;
    x.CHANPINPIHAO = Edit_ChanPinPiHao->text().trimmed();
    x.XIAODUFANGSHI = ComboBox_XiaoDuFangShi->currentText().trimmed();
    x.HUISUNFANGSHI = ComboBox_HuiSunFangShi->currentText().trimmed();
    x.ZHONGMOCHULI = ComboBox_ZhongMoChuLi->currentText().trimmed();
    x.BEIZHUXINXI = Edit_BeiZhuXinXi->text().trimmed();
    m_batch << x;
    // The comparison goes by character code, not by the rules of a language. Sorting moves records
    // to other positions, so showBatch has to follow before a row number is used again.
    std::sort(m_batch.begin(), m_batch.end(),
              [](const auto &a, const auto &b) { return a.MC < b.MC; }); // the batch reads by name
    showBatch();
    // Clears what belongs to this one item. Supplier, people, methods, destruction date and
    // remarks stay for the next item.
    Edit_HuiSunShuLiang->clear();
    Edit_YouXiaoRiQi->clear();
    Edit_ChanPinPiHao->clear();
    Edit_3MLJianSuo->setFocus();
    // With the old search text selected, the next typed character replaces it.
    Edit_3MLJianSuo->selectAll();
}

// ---- the query

void TYiLiaoYongPinHuiSunDengJiFrm::CornerButton_ZhiDing3MLClick()
{
    Edit_ZhiDing3ML->XuanXiangMu(&m_pUSD);
}

// Runs the search with the current dates and item and shows the result. It also serves as the
// refresh after a cancellation.
void TYiLiaoYongPinHuiSunDengJiFrm::Button_ChaXunClick()
{
    const QDate from = Page.DateEdit_Dt1->date();
    const QDate to = Page.DateEdit_Dt2->date();
    const qint64 mlsn = Edit_ZhiDing3ML->Tag;
    Page.ZhiXing([&] { return ChaXun(*MyDataModule(), from, to, mlsn); },
                 {{"HUISUNRIQI", "毁损日期"},
                  {"MLSN", "目录ID"},
                  {"MC", "名称"},
                  {"GG", "规格"},
                  {"HUISUNSHULIANG", "毁损数量"},
                  {"DW", "单位"},
                  {"SCDWDZ", "生产单位"},
                  {"YOUXIAORIQI", "有效日期"},
                  {"CHANPINPIHAO", "产品批号"},
                  {"XIAODUFANGSHI", "消毒方式"},
                  {"HUISUNFANGSHI", "毁损方式"},
                  {"ZHONGMOCHULI", "终末处理"},
                  {"GONGHUOSHANGMINGCHENG", "供货商"},
                  {"CAOZUOYUANMINGCHENG", "操作员"},
                  {"JIANDUYUANMINGCHENG", "监督员"},
                  {"BEIZHUXINXI", "备注信息"}});
}

void TYiLiaoYongPinHuiSunDengJiFrm::Button_RuKuDanGuanHuClick()
{
    const int r = Page.Grid.currentRow();
    // Without a highlighted row there is nothing to cancel, so the click is ignored.
    if (r < 0)
        return;
    // The same r is used for the grid and the dataset, so both must list the entries in the same
    // order.
    const fb::DataSet &ds = Page.ShuJu();
    const QString q = QStringLiteral("确认要撤销该毁损登记吗?\r\n\r\n目录ID：%1\r\n\r\n名称:%2\r\n数量: %3\r\n毁损日期: %4")
                          .arg(ds.value(r, QStringLiteral("MLSN")).toLongLong())
                          .arg(Page.Grid.text(r, "MC"))
                          .arg(ds.value(r, QStringLiteral("HUISUNSHULIANG")).toLongLong())
                          .arg(ds.value(r, QStringLiteral("HUISUNRIQI")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
    if (TzqkFunPack::MessageBox_Confirm(q) != TzqkFunPack::mrYes)
        return;
    // The entry is identified by its own MINGXIJILUHAO, not by MLSN, because the same item can be
    // registered many times.
    if (MyDataModule()->YiLiaoYongPinHuiSunDengJi_ShanChu(m_pUSD,
                                                          ds.value(r, QStringLiteral("MINGXIJILUHAO")).toLongLong())) {
        // The list is read again before the message appears, so the cancelled entry is already
        // gone when the user sees it. From here on r and ds no longer describe that entry, so its
        // values must be read earlier.
        Button_ChaXunClick();
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    } else {
        // After a failure the list is left as it is, with the same row available for another try.
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作失败!"));
    }
}
