/*
 * Manages a user's own outpatient-log templates in two tabs, Western and Chinese, each with a
 * searchable list beside an editor. Both tabs are built and served by the same methods, which work
 * on the YeMian they are given and follow its zhongYi flag. LieBiao writes the query, open runs it
 * and replaces the list, and the current row fills the editor. Saving, creating, collecting a log
 * and deleting go through the rules class, which reports failure by its return value; after a
 * success the window loads the list again.
 */
#include "UMenZhenRiZhiMuBanGuanHu.h"
#include "UMenZhenRiZhiShuXieGuiZe.h"

#include "core/UGlobalDefine.h"
#include "core/UGridColumns.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule.h"
#include "widgets/UPopupMenus.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
using F = TzqkFunPack_Text;

const QString kOk = QStringLiteral("操作成功!");
const QString kFailed = QStringLiteral("操作失败!");
const QString kNeedName = QStringLiteral("必须给模板命名,才能收藏保存");

// The holder is created on first use and shared by Open and Current, so both speak of the same
// window.
SingleInstanceWindow<TMenZhenRiZhiMuBanGuanHu> &instance()
{
    static SingleInstanceWindow<TMenZhenRiZhiMuBanGuanHu> w;
    return w;
}

// The name-and-class dialog of a new template; false when cancelled.
bool askNameAndClass(QString &mingcheng, QString &dalei)
{
    QStringList values;
    // The callback copies the typed values out, since the dialog itself returns just the button.
    // Index 0 is the name and 1 the class, in the order of the prompts; value() gives an empty
    // string if an entry is absent.
    if (TzqkFunPack::InputQuery_Multi(QStringLiteral("输入模板名称和自定分类"),
                                      {QStringLiteral("模板名称(必录)"), QStringLiteral("大类分类(选填)")},
                                      {QString(), QString()},
                                      [&values](int, const QStringList &v) { values = v; }) != TzqkFunPack::mrOk)
        return false;
    mingcheng = values.value(0);
    dalei = values.value(1);
    return true;
}
} // namespace

// ---- rules

TXuanZeChaXun TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(qint64 usersn, bool zhongYi, const QString &typed, qint64 zhiYou)
{
    // Text and parameters grow together: each optional condition adds its own parameter, so none
    // is bound without a placeholder. A zhiYou of 0 or less sets no limit; a positive one narrows
    // the list to that single template, still within the user and kind.
    TXuanZeChaXun q;
    // The editor is filled from these columns too, not from a second query. Dropping one would
    // leave its editor field without the stored text, and the next save would write that back.
    q.sql = QStringLiteral(
        "SELECT GONGXIANG, MINGCHENG, DALEI, ZHONGLEI, XIAOLEI, ZHUSHU, LIUSHUISN, USERSN, SHIFOUZHONGYI, BINGSHI, "
        "TIGEJIANCHA, FUZHUJIANCHA, BIANZHENGFENXI, MENZHENZHENDUAN, MENZHENCHULI, MENZHENYIZHU "
        "FROM G_GERENDINGZHI_A3 WHERE USERSN = :SQLUSERSN AND SHIFOUZHONGYI = :ZY");
    q.params.insert(QStringLiteral("SQLUSERSN"), usersn);
    q.params.insert(QStringLiteral("ZY"), zhongYi);
    if (zhiYou > 0) {
        q.sql += QStringLiteral(" AND LIUSHUISN = :LIUSHUISN");
        q.params.insert(QStringLiteral("LIUSHUISN"), zhiYou);
    }
    // Emptiness is tested after cleaning, so a text of which nothing remains gives the full list.
    const QString t = F::CleanSearchText(typed);
    if (!t.isEmpty()) {
        QStringList terms;
        // The four columns share the one parameter T, so the pattern is bound once.
        for (const char *c : {"MINGCHENG", "DALEI", "ZHONGLEI", "XIAOLEI"})
            terms << F::LikeCondition(QLatin1String(c), QStringLiteral("T"));
        // The brackets are essential: AND binds tighter than OR, and without them a match in DALEI
        // would bring in templates of other users and of the other kind.
        q.sql += QStringLiteral(" AND (%1)").arg(terms.join(QStringLiteral(" OR ")));
        q.params.insert(QStringLiteral("T"), F::LikeContainsPattern(t));
    }
    q.sql += QStringLiteral(" ORDER BY DALEI, ZHONGLEI, XIAOLEI, MINGCHENG");
    return q;
}

// A new template is an empty form saved by the same routine that collects a written log. Only the
// kind is set beforehand; the user fills in the rest in the editor. Returns the new id, or -1 with
// errormsg set by that routine.
qint64 TMenZhenRiZhiMuBanGuanHuGuiZe::ChuangJian(bool zhongYi, const QString &mingcheng, const QString &dalei,
                                                  QString &errormsg)
{
    TMenZhenRiZhiBiaoDan empty;
    empty.zhongYi = zhongYi;
    qint64 sn = -1;
    if (!TMenZhenRiZhiShuXieGuiZe(m_dm, m_usd).ShouCangMuBan(empty, mingcheng, dalei, errormsg, &sn))
        return -1;
    return sn;
}

// Tells why a log cannot be collected on this page; an empty string means it can.
QString TMenZhenRiZhiMuBanGuanHuGuiZe::RiZhiBuKeShouCang(bool zhongYi, qint64 rizhisn)
{
    const fb::DataSet r = m_dm.Query(QStringLiteral("SELECT SHIFOUZHONGYI FROM G_MR_A1 WHERE MENZHENJILUSN = :SN"),
                                     {{QStringLiteral("SN"), rizhisn}});
    // An id that matches no log, such as -1, ends here with the general failure text.
    if (r.rowCount() == 0)
        return kFailed;
    // The kinds must agree: on the Chinese page (true) a Western log (false) is refused with the
    // first text below, and the reverse case gets the second.
    if (r.value(0, 0).toBool() == zhongYi)
        return QString();
    return zhongYi ? QStringLiteral("这里是中医门诊日志模板,你不能选择西医门诊日志作为模板收藏")
                   : QStringLiteral("这里是西医门诊日志模板,你不能选择中医门诊日志作为模板收藏");
}

qint64 TMenZhenRiZhiMuBanGuanHuGuiZe::ShouCangRiZhi(bool zhongYi, qint64 rizhisn, const QString &mingcheng,
                                                     const QString &dalei, QString &errormsg)
{
    // The kind is checked here as well as in ShouCangRiZhiClick, so the rule holds for a caller
    // that did not ask first.
    errormsg = RiZhiBuKeShouCang(zhongYi, rizhisn);
    if (!errormsg.isEmpty())
        return -1;
    TMenZhenRiZhiShuXieGuiZe g(m_dm, m_usd);
    TMenZhenRiZhiBiaoDan f;
    // The check above has shown that the log is of this kind, so the page's flag can be put on the
    // form.
    f.zhongYi = zhongYi;
    if (!g.DuQu(rizhisn, f)) {
        errormsg = kFailed;
        return -1;
    }
    qint64 sn = -1;
    if (!g.ShouCangMuBan(f, mingcheng, dalei, errormsg, &sn))
        return -1;
    return sn;
}

bool TMenZhenRiZhiMuBanGuanHuGuiZe::XiuGai(const _MenZhenRiZhiMuBanRec &rec, QString &errormsg)
{
    // Trimming serves the test alone: a name of blanks is refused, but an accepted name goes on as
    // it was typed.
    if (rec.MINGCHENG.trimmed().isEmpty()) {
        errormsg = kNeedName;
        return false;
    }
    // The copy lets the owner be set to the logged-in user; whatever USERSN the caller left in rec
    // is ignored.
    _MenZhenRiZhiMuBanRec r = rec;
    r.USERSN = m_usd.UserSN;
    if (!m_dm.MenZhenRiZhiMuBan_XiuGai(m_usd, r)) {
        errormsg = kFailed;
        return false;
    }
    // Clears a text left from an earlier call, so success always comes with an empty errormsg.
    errormsg.clear();
    return true;
}

// Failure comes back as false without a text; ShanChuClick supplies the message.
bool TMenZhenRiZhiMuBanGuanHuGuiZe::ShanChu(qint64 liushuisn)
{
    return m_dm.MenZhenRiZhiMuBan_ShanChu(m_usd, liushuisn);
}

// ---- window

TMenZhenRiZhiMuBanGuanHu::TMenZhenRiZhiMuBanGuanHu(QWidget *Owner, bool shifouzhongyi,
                                                   const TmyUserSecurityData *usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    // Keeps this a window of its own although it has an owner as parent; without the flag it would
    // be drawn inside the owner.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("我的门诊日志模板管护"));
    resize(1300, 720);
    // The flags must be set before buildPage runs, because the labels and the extra Chinese box
    // are chosen from them during building.
    m_xy.zhongYi = false;
    m_zy.zhongYi = true;
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildPage(m_xy), QStringLiteral("西医门诊日志模板"));
    m_tabs->addTab(buildPage(m_zy), QStringLiteral("中医门诊日志模板"));
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("Button_TuiChu"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    auto *col = new QVBoxLayout(this);
    col->addWidget(m_tabs, 1);
    col->addLayout(bottom);
    // The lists are loaded only when both pages stand, since open writes to the grid and to the
    // editor's fields.
    for (YeMian *p : {&m_xy, &m_zy})
        open(*p, TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(m_pUSD->UserSN, p->zhongYi));
    // The indexes follow the addTab calls above: 0 is Western, 1 is Chinese.
    m_tabs->setCurrentIndex(shifouzhongyi ? 1 : 0);
    Page(shifouzhongyi).search->Edit()->setFocus();
}

TMenZhenRiZhiMuBanGuanHu *TMenZhenRiZhiMuBanGuanHu::Open(const TmyUserSecurityData *usd, bool shifouzhongyi)
{
    return instance().open(ZhuChuangKou(), shifouzhongyi, usd);
}

TMenZhenRiZhiMuBanGuanHu *TMenZhenRiZhiMuBanGuanHu::Current()
{
    return instance().current();
}

// Creates one tab's controls and stores them in p. The lambdas hold p by reference, so it must
// live as long as the connections; that is why the pages are members of the window and not locals
// of the constructor.
QWidget *TMenZhenRiZhiMuBanGuanHu::buildPage(YeMian &p)
{
    auto *page = new QWidget(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(p.zhongYi ? QStringLiteral("中医门诊模板列表:") : QStringLiteral("西医门诊模板列表:"),
                               page));
    auto *tools = new QHBoxLayout;
    p.search = new TSouSuoKuang(page, false, TSouSuoKuang::Trigger::TextChange);
    tools->addWidget(p.search, 1);
    p.Button_ChuangJian = new QPushButton(QStringLiteral("创建模板"), page);
    p.Button_GuanHu = new QPushButton(QStringLiteral("模板管护"), page);
    p.Button_JianShi = new QPushButton(QStringLiteral("检视效果"), page);
    for (QPushButton *b : {p.Button_ChuangJian, p.Button_GuanHu, p.Button_JianShi})
        tools->addWidget(b);
    left->addLayout(tools);

    // The columns given a header here are the ones open leaves visible. A further column in the
    // grid needs an entry in both places.
    p.model = new TCheckColumnModel(page);
    p.model->setHeader(QStringLiteral("GONGXIANG"), QStringLiteral("共享"));
    p.model->setHeader(QStringLiteral("MINGCHENG"), QStringLiteral("模板名称"));
    p.model->setHeader(QStringLiteral("DALEI"), QStringLiteral("大类"));
    p.model->setHeader(QStringLiteral("ZHONGLEI"), QStringLiteral("中类"));
    p.model->setHeader(QStringLiteral("XIAOLEI"), QStringLiteral("小类"));
    p.model->setHeader(QStringLiteral("ZHUSHU"), QStringLiteral("主述"));
    p.grid = new QTableView(page);
    p.grid->setModel(p.model);
    p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time: saving and deleting act on the current row, so a multiple selection would
    // have no meaning.
    p.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is for choosing only; changes are made in the editor and stored by its button.
    p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.grid->setAlternatingRowColors(true);
    p.grid->verticalHeader()->setDefaultSectionSize(p.grid->fontMetrics().height() + 8);
    p.grid->horizontalHeader()->setStretchLastSection(true);
    TGridColumns::KeepFitted(p.grid);
    p.search->SetGrid(p.grid);
    left->addWidget(p.grid, 1);

    p.PopupMenu_GuanHu = new QMenu(page);
    p.PopupMenu_GuanHu->addAction(QStringLiteral("选择一个病人的门诊日志作为我的模板收藏"), this,
                                  [this, &p] { ShouCangRiZhiClick(p); });
    p.PopupMenu_GuanHu->addAction(QStringLiteral("删除当前门诊日志模板"), this, [this, &p] { ShanChuClick(p); });
    // Stays empty until JianShiXiaoGuoClick fills it, anew at each click.
    p.PopupMenu_YuLan = new QMenu(page);

    connect(p.search, &TSouSuoKuang::Search, this, [this, &p](const QString &t) { Search(p, t); });
    connect(p.Button_ChuangJian, &QPushButton::clicked, this, [this, &p] { ChuangJianClick(p); });
    connect(p.Button_GuanHu, &QPushButton::clicked, this, [&p] {
        p.PopupMenu_GuanHu->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(p.Button_GuanHu));
    });
    connect(p.Button_JianShi, &QPushButton::clicked, this, [this, &p] { JianShiXiaoGuoClick(p); });
    // Must follow setModel, which gives the view a new selection model. Putting another model on
    // the grid later would lose this connection, so open exchanges the data inside the model
    // instead. An invalid current index is passed on as -1 and empties the editor.
    connect(p.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, &p](const QModelIndex &current) { fillEditor(p, current.isValid() ? current.row() : -1); });

    auto *row = new QHBoxLayout(page);
    row->addLayout(left, 1);
    // The editor has to exist before the first list is opened, because fillEditor writes to its
    // fields without testing them, except for the memo boxes.
    row->addWidget(buildEditor(p));
    return page;
}

QWidget *TMenZhenRiZhiMuBanGuanHu::buildEditor(YeMian &p)
{
    auto *box = new QWidget(this);
    // The width is fixed, so a wider window gives its extra room to the list.
    box->setFixedWidth(560);
    auto *form = new QFormLayout;
    // The limit also holds for text set by fillEditor. A limit below the length of a stored value
    // would cut it on display, and saving would then store the shortened text.
    const auto line = [box](int maxLength) {
        auto *e = new QLineEdit(box);
        e->setMaxLength(maxLength);
        return e;
    };
    const auto memo = [box] {
        auto *m = new QPlainTextEdit(box);
        // Tab moves to the next field instead of entering a tab character, so the form can be
        // filled by keyboard alone.
        m->setTabChangesFocus(true);
        // two lines at least; the boxes share the rest of the height, so the editor fits a
        // 768-pixel screen in the Chinese form too
        m->setMinimumHeight(m->fontMetrics().lineSpacing() * 2 + 2 * m->frameWidth() + 8);
        return m;
    };
    p.Edit_MingCheng = line(30);
    p.Edit_MingCheng->setPlaceholderText(QStringLiteral("必填"));
    p.CheckBox_GongXiang = new QCheckBox(QStringLiteral("是否共享"), box);
    p.Edit_DaLei = line(50);
    p.Edit_ZhongLei = line(50);
    p.Edit_XiaoLei = line(50);
    auto *classes = new QHBoxLayout;
    for (const auto &c : {std::make_pair(QStringLiteral("大类"), p.Edit_DaLei),
                          std::make_pair(QStringLiteral("中类"), p.Edit_ZhongLei),
                          std::make_pair(QStringLiteral("小类"), p.Edit_XiaoLei)}) {
        classes->addWidget(new QLabel(c.first, box));
        classes->addWidget(c.second, 1);
    }
    p.Edit_ZhuSu = line(200);
    p.Memo_BingShi = memo();
    p.Memo_TiGeJianCha = memo();
    p.Memo_FuZhuJianCha = memo();
    p.Edit_ZhenDuan = line(2000);
    p.Memo_ChuLi = memo();
    p.Memo_YiZhu = memo();

    auto *name = new QHBoxLayout;
    name->addWidget(p.Edit_MingCheng, 1);
    name->addWidget(p.CheckBox_GongXiang);
    form->addRow(QStringLiteral("模板名称"), name);
    form->addRow(QString(), classes);
    form->addRow(QStringLiteral("主诉"), p.Edit_ZhuSu);
    form->addRow(QStringLiteral("病史"), p.Memo_BingShi);
    // Both kinds use the same box and the same column, TIGEJIANCHA; only the label differs.
    form->addRow(p.zhongYi ? QStringLiteral("望闻诊切") : QStringLiteral("体格检查"), p.Memo_TiGeJianCha);
    form->addRow(QStringLiteral("辅助检查"), p.Memo_FuZhuJianCha);
    // This box exists on the Chinese page alone. Code that serves both pages has to test the
    // pointer, as fillEditor and CunPanClick do.
    if (p.zhongYi) {
        p.Memo_BianZhengFenXi = memo();
        form->addRow(QStringLiteral("辨证分析"), p.Memo_BianZhengFenXi);
    }
    form->addRow(QStringLiteral("诊断"), p.Edit_ZhenDuan);
    // Again one column, MENZHENCHULI, under two labels.
    form->addRow(p.zhongYi ? QStringLiteral("中医治法") : QStringLiteral("门诊处理"), p.Memo_ChuLi);
    form->addRow(QStringLiteral("门诊医嘱"), p.Memo_YiZhu);

    p.Button_CunPan = new QPushButton(QStringLiteral("改动存盘"), box);
    connect(p.Button_CunPan, &QPushButton::clicked, this, [this, &p] { CunPanClick(p); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(p.Button_CunPan);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->addLayout(form, 1);
    col->addLayout(buttons);
    return box;
}

// Shows the result of q on page p, selects its first row and fills the editor from it. The
// constructor, the search and the button actions all load through here.
void TMenZhenRiZhiMuBanGuanHu::open(YeMian &p, const TXuanZeChaXun &q)
{
    try {
        // The query finishes before the model is touched. If it throws, the message is shown and
        // the previous list and editor text stay in place.
        p.model->setDataSet(MyDataModule()->Query(q.sql, q.params));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    const fb::DataSet &ds = p.model->dataSet();
    static const QStringList shown{QStringLiteral("GONGXIANG"), QStringLiteral("MINGCHENG"), QStringLiteral("DALEI"),
                                   QStringLiteral("ZHONGLEI"),  QStringLiteral("XIAOLEI"),   QStringLiteral("ZHUSHU")};
    // Columns are hidden by name after each load, so their order in the SELECT may change without
    // showing the wrong ones.
    for (int c = 0; c < ds.fieldCount(); ++c)
        p.grid->setColumnHidden(c, !shown.contains(ds.field(c).name));
    if (ds.rowCount() > 0)
        p.grid->setCurrentIndex(p.model->index(0, ds.fieldIndex(QStringLiteral("MINGCHENG"))));
    // a reset model moves the current row without telling
    fillEditor(p, currentRow(p));
}

// Gives -1 when nothing is current or the index lies beyond the loaded rows. Callers take -1 as
// nothing to do, or as an empty editor.
int TMenZhenRiZhiMuBanGuanHu::currentRow(const YeMian &p) const
{
    const QModelIndex i = p.grid->currentIndex();
    return i.isValid() && i.row() < p.model->rowCount() ? i.row() : -1;
}

// Runs on a change of row and after each successful load, and replaces whatever the editor holds,
// including text not yet saved.
void TMenZhenRiZhiMuBanGuanHu::fillEditor(YeMian &p, int row)
{
    // Everything is emptied first, so with row -1 no text of the previous template remains that
    // could be taken for the current one.
    for (QLineEdit *e : {p.Edit_MingCheng, p.Edit_DaLei, p.Edit_ZhongLei, p.Edit_XiaoLei, p.Edit_ZhuSu, p.Edit_ZhenDuan})
        e->clear();
    for (QPlainTextEdit *m :
         {p.Memo_BingShi, p.Memo_TiGeJianCha, p.Memo_FuZhuJianCha, p.Memo_BianZhengFenXi, p.Memo_ChuLi, p.Memo_YiZhu})
        if (m)
            m->clear();
    p.CheckBox_GongXiang->setChecked(false);
    if (row < 0)
        return;
    const fb::DataSet &ds = p.model->dataSet();
    // A NULL column becomes an empty string, and blanks at both ends are dropped as they are on
    // saving.
    const auto text = [&ds, row](const char *f) { return ds.value(row, QLatin1String(f)).toString().trimmed(); };
    p.Edit_MingCheng->setText(text("MINGCHENG"));
    p.CheckBox_GongXiang->setChecked(ds.value(row, QStringLiteral("GONGXIANG")).toBool());
    p.Edit_DaLei->setText(text("DALEI"));
    p.Edit_ZhongLei->setText(text("ZHONGLEI"));
    p.Edit_XiaoLei->setText(text("XIAOLEI"));
    // The column is spelled ZHUSHU, while the record field that CunPanClick fills is ZHUSU; both
    // carry this text.
    p.Edit_ZhuSu->setText(text("ZHUSHU"));
    p.Memo_BingShi->setPlainText(text("BINGSHI"));
    p.Memo_TiGeJianCha->setPlainText(text("TIGEJIANCHA"));
    p.Memo_FuZhuJianCha->setPlainText(text("FUZHUJIANCHA"));
    if (p.Memo_BianZhengFenXi)
        p.Memo_BianZhengFenXi->setPlainText(text("BIANZHENGFENXI"));
    p.Edit_ZhenDuan->setText(text("MENZHENZHENDUAN"));
    p.Memo_ChuLi->setPlainText(text("MENZHENCHULI"));
    p.Memo_YiZhu->setPlainText(text("MENZHENYIZHU"));
}

// No single id is passed, so a search also ends the one-template view left by creating or
// collecting.
void TMenZhenRiZhiMuBanGuanHu::Search(YeMian &p, const QString &text)
{
    open(p, TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(m_pUSD->UserSN, p.zhongYi, text));
}

void TMenZhenRiZhiMuBanGuanHu::CunPanClick(YeMian &p)
{
    const int row = currentRow(p);
    if (row < 0)
        return;
    _MenZhenRiZhiMuBanRec r;
    // The id comes from the list row and the contents from the editor, so the editor must belong
    // to the current row; open and the row-change signal keep the two together. USERSN is left to
    // XiuGai.
    r.LIUSHUISN = p.model->dataSet().value(row, QStringLiteral("LIUSHUISN")).toLongLong();
    r.GONGXIANG = p.CheckBox_GongXiang->isChecked();
    r.SHIFOUZHONGYI = p.zhongYi;
    r.DALEI = p.Edit_DaLei->text().trimmed();
    r.ZHONGLEI = p.Edit_ZhongLei->text().trimmed();
    r.XIAOLEI = p.Edit_XiaoLei->text().trimmed();
    r.ZHUSU = p.Edit_ZhuSu->text().trimmed();
    r.BINGSHI = p.Memo_BingShi->toPlainText().trimmed();
    r.TIGEJIANCHA = p.Memo_TiGeJianCha->toPlainText().trimmed();
    r.FUZHUJIANCHA = p.Memo_FuZhuJianCha->toPlainText().trimmed();
    // The Western page has no such box and stores an empty text.
    r.BIANZHENGFENXI = p.Memo_BianZhengFenXi ? p.Memo_BianZhengFenXi->toPlainText().trimmed() : QString();
    r.MENZHENZHENDUAN = p.Edit_ZhenDuan->text().trimmed();
    r.MENZHENCHULI = p.Memo_ChuLi->toPlainText().trimmed();
    r.MENZHENYIZHU = p.Memo_YiZhu->toPlainText().trimmed();
    r.MINGCHENG = p.Edit_MingCheng->text();
    QString err;
    if (!TMenZhenRiZhiMuBanGuanHuGuiZe(*MyDataModule(), *m_pUSD).XiuGai(r, err)) {
        // The returned text itself tells which field is at fault, so XiuGai and this test must use
        // the same constant.
        if (err == kNeedName)
            TzqkFunPack::AppendGlowEffect(p.Edit_MingCheng);
        TzqkFunPack::MessageBox_Error(err);
        return;
    }
    TzqkFunPack::MessageBox_Information(kOk);
    // the list again, on the template just saved
    open(p, TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(m_pUSD->UserSN, p.zhongYi, p.search->Edit()->text()));
    // open has made the first row current, so the saved template is looked up by id. If it no
    // longer fits the search, say it was renamed from 感冒 to 咳嗽 while 感冒 is in the search box, no
    // row matches and the first one stays current.
    const fb::DataSet &ds = p.model->dataSet();
    for (int i = 0; i < ds.rowCount(); ++i)
        if (ds.value(i, QStringLiteral("LIUSHUISN")).toLongLong() == r.LIUSHUISN)
            p.grid->setCurrentIndex(p.model->index(i, ds.fieldIndex(QStringLiteral("MINGCHENG"))));
}

void TMenZhenRiZhiMuBanGuanHu::ChuangJianClick(YeMian &p)
{
    QString mingcheng, dalei;
    if (!askNameAndClass(mingcheng, dalei))
        return;
    QString err;
    // The template is stored at once with its name and class. Closing the window before filling it
    // in leaves an empty template behind.
    const qint64 sn = TMenZhenRiZhiMuBanGuanHuGuiZe(*MyDataModule(), *m_pUSD).ChuangJian(p.zhongYi, mingcheng, dalei, err);
    if (sn < 0) {
        TzqkFunPack::MessageBox_Error(err);
        return;
    }
    TzqkFunPack::MessageBox_Information(kOk);
    // only the new template, ready to be filled in the editor
    open(p, TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(m_pUSD->UserSN, p.zhongYi, QString(), sn));
    // The new template is the only row, so open has already put it in the editor. The search box
    // was not used for this list; the first save loads by its text again.
    p.Edit_MingCheng->setFocus();
}

// Turns a written log into a template: choose the log, check its kind, ask for a name, store it,
// then list the new template alone.
void TMenZhenRiZhiMuBanGuanHu::ShouCangRiZhiClick(YeMian &p)
{
    TzqkParam ps;
    // Both values start at -1, so no leftover number can pass for a chosen log; the chosen id is
    // read back from val1.
    ps.val1 = TValue(qint64(-1));
    ps.val2 = TValue(qint64(-1));
    if (TMyDataModule::ShowMenZhenRiZhiXuanZeFrm(m_pUSD, ps) != 1)
        return;
    const qint64 rizhisn = ps.val1.asInt64();
    TMenZhenRiZhiMuBanGuanHuGuiZe g(*MyDataModule(), *m_pUSD);
    QString err;
    // A refusal and a database error both end up in err, so the one test below handles them alike.
    try {
        err = g.RiZhiBuKeShouCang(p.zhongYi, rizhisn);
    } catch (const std::exception &e) {
        err = TMyDataModule::UserErrorText(e);
    }
    if (!err.isEmpty()) {
        TzqkFunPack::MessageBox_Error(err);
        return;
    }
    // The name is asked for only after the kind check, so nobody types a name for a log that would
    // be refused.
    QString mingcheng, dalei;
    if (!askNameAndClass(mingcheng, dalei))
        return;
    qint64 sn = -1;
    // If the call throws, sn is never assigned and keeps its -1, so the test below covers a thrown
    // error as well as a returned one.
    try {
        sn = g.ShouCangRiZhi(p.zhongYi, rizhisn, mingcheng, dalei, err);
    } catch (const std::exception &e) {
        err = TMyDataModule::UserErrorText(e);
    }
    if (sn < 0) {
        TzqkFunPack::MessageBox_Error(err);
        return;
    }
    TzqkFunPack::MessageBox_Information(kOk);
    open(p, TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(m_pUSD->UserSN, p.zhongYi, QString(), sn));
}

void TMenZhenRiZhiMuBanGuanHu::ShanChuClick(YeMian &p)
{
    const int row = currentRow(p);
    if (row < 0)
        return;
    const fb::DataSet &ds = p.model->dataSet();
    // Id and name are copied out of the row before the question is asked; the reload after
    // deletion replaces the data set they come from.
    const qint64 sn = ds.value(row, QStringLiteral("LIUSHUISN")).toLongLong();
    const QString name = ds.value(row, QStringLiteral("MINGCHENG")).toString().trimmed();
    // Any answer but yes, closing the box included, leaves the template alone.
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确定删除该模板吗?\r\n\r\n模板名称: %1").arg(name)) !=
        TzqkFunPack::mrYes)
        return;
    if (!TMenZhenRiZhiMuBanGuanHuGuiZe(*MyDataModule(), *m_pUSD).ShanChu(sn)) {
        TzqkFunPack::MessageBox_Error(kFailed);
        return;
    }
    TzqkFunPack::MessageBox_Information(kOk);
    // The search text is kept, so the list stays filtered as before, and its first remaining row
    // becomes current.
    open(p, TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(m_pUSD->UserSN, p.zhongYi, p.search->Edit()->text()));
}

void TMenZhenRiZhiMuBanGuanHu::JianShiXiaoGuoClick(YeMian &p)
{
    // Loads without the search text, so the menu offers all the user's templates of this kind. The
    // list shows them too, while the search box keeps its words.
    open(p, TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(m_pUSD->UserSN, p.zhongYi));
    // The menu is reused; without clearing, a second click would add to the entries of the first.
    p.PopupMenu_YuLan->clear();
    const fb::DataSet &ds = p.model->dataSet();
    // The three class columns are passed from the broadest to the narrowest, followed by the name.
    CreatePopupMenuByABCOrder(p.PopupMenu_YuLan, nullptr, &ds, {}, {}, QString(), QString(), QString(),
                                             QStringLiteral("LIUSHUISN"), QStringLiteral("DALEI"),
                                             QStringLiteral("ZHONGLEI"), QStringLiteral("XIAOLEI"),
                                             QStringLiteral("MINGCHENG"), 0, true);
    // popup returns at once and does not wait for a choice, so the menu has to outlive this
    // method; it belongs to the page.
    p.PopupMenu_YuLan->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(p.Button_JianShi));
}
