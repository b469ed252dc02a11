/*
 * Records disinfection and sterilization work in batches, and lists or withdraws stored entries on
 * a second tab. On the first tab the checked fields become a record in m_batch, showBatch redraws
 * the grid from it, and TPiLiangDengJi calls back to remove, store or empty the records. m_batch
 * is the only place that holds entries not yet stored. The second tab reads entries by date and
 * deletes the current one by its record number, then runs the query again.
 */
#include "UXiaoDuMieJunDengJi.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFormParts.h"
#include "widgets/URiQiFanWei.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// Suggestions for an editable list. The text itself is stored, not its position, so reordering the
// items leaves stored entries untouched, and other wording may be typed.
const QStringList &TXiaoDuMieJunDengJi::FangShi()
{
    static const QStringList l = {"送县医院供应中心统一消毒灭菌", "压力蒸汽灭菌", "干热灭菌", "环氧乙烷",
                                  "低温蒸汽甲醛气体消毒", "灭菌剂", "紫外线消毒器近距离照射", "液体消毒剂擦拭",
                                  "喷雾消毒法", "臭氧消毒"};
    return l;
}

const QStringList &TXiaoDuMieJunDengJi::DuiXiang()
{
    static const QStringList l = {"手术器械", "手术布类", "注射器", "体温计", "治疗室", "诊断室", "观察室", "病房"};
    return l;
}

const QStringList &TXiaoDuMieJunDengJi::YinZi()
{
    static const QStringList l = {"紫外线", "环氧乙烷", "甲醛气体", "酒精", "碘伏", "84消毒液", "来苏尔", "洗必泰", "臭氧"};
    return l;
}

// The outer join keeps an entry whose operator no longer has a user row; its name is then empty.
fb::DataSet TXiaoDuMieJunDengJi::ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to)
{
    TChaXunYuJu q(QStringLiteral(
        "SELECT A.MINGXIJILUHAO, A.CAOZUOSHIJIAN, A.CHIXUSHIJIAN, A.CAOZUOYUANSN, A.XIAODUFANGSHI, A.XIAODUDUIXIANG,"
        " A.XIAODUYINZI, A.YINZINONGDU, A.BEIZHUXINXI, B.USERNAME AS CAOZUOYUANMINGCHENG"
        " FROM G_XDMJDJ A LEFT JOIN G_AE01_A1 B ON A.CAOZUOYUANSN = B.USERSN"
        " WHERE A.CAOZUOSHIJIAN >= :SQLDt1 AND A.CAOZUOSHIJIAN <= :SQLDt2"));
    q.ChongZhi();
    // The sort text is added after the WHERE clause. The record number settles the order of
    // entries with the same time, so repeated queries list them alike.
    q.TianJia(QStringLiteral(" ORDER BY A.CAOZUOSHIJIAN ASC, A.MINGXIJILUHAO ASC"));
    q.SheRiQi(from, to);
    return q.ZhiXing(dm);
}

TXiaoDuMieJunDengJi::TXiaoDuMieJunDengJi(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("消毒灭菌登记"))
{
    Tabs = new QTabWidget(this);
    ZhuBuJu()->addWidget(Tabs, 1);

    // ---- the batch
    auto *entry = new QWidget(Tabs);
    auto *ev = new QVBoxLayout(entry);
    auto *form = new QGridLayout;
    // Date and time come from one reading of the server clock, so they belong together even around
    // midnight and do not depend on the workstation's clock.
    const QDateTime now = TRiQiFanWei::serverNow();
    DateEdit_CaoZuo = new QDateEdit(now.date(), entry);
    DateEdit_CaoZuo->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit_CaoZuo->setCalendarPopup(true);
    TimeEdit_CaoZuo = new QTimeEdit(now.time(), entry);
    TimeEdit_CaoZuo->setDisplayFormat(QStringLiteral("HH:mm"));
    ComboBox_CaoZuoYuan = new QComboBox(entry);
    ComboBox_CaoZuoYuan->setMinimumWidth(220);
    ComboBox_XiaoDuDuiXiang = editableChoice(entry, DuiXiang(), 220);
    ComboBox_XiaoDuFangShi = editableChoice(entry, FangShi(), 220);
    ComboBox_XiaoDuYinZi = editableChoice(entry, YinZi(), 220);
    Edit_YinZiNongDu = new QLineEdit(entry);
    Edit_ChiXuShiJian = new QLineEdit(entry);
    Edit_BeiZhuXinXi = new QLineEdit(entry);
    auto *time = new QHBoxLayout;
    time->addWidget(DateEdit_CaoZuo);
    time->addWidget(TimeEdit_CaoZuo);
    time->addStretch(1);
    // Each field takes two grid columns, label and widget: field column 0 uses 0 and 1, field
    // column 1 uses 2 and 3. That is why the stretch below goes to columns 1 and 3.
    auto put = [&](int row, int col, const QString &label, QWidget *w) {
        form->addWidget(new QLabel(label, entry), row, col * 2);
        form->addWidget(w, row, col * 2 + 1);
    };
    // The time field is a layout of two widgets, which `put` cannot take, so it is placed by hand.
    form->addWidget(new QLabel(QStringLiteral("消毒操作时间"), entry), 0, 0);
    form->addLayout(time, 0, 1);
    put(0, 1, QStringLiteral("操作者"), ComboBox_CaoZuoYuan);
    put(1, 0, QStringLiteral("消毒对象"), ComboBox_XiaoDuDuiXiang);
    put(1, 1, QStringLiteral("消毒方式"), ComboBox_XiaoDuFangShi);
    put(2, 0, QStringLiteral("消毒因子"), ComboBox_XiaoDuYinZi);
    put(2, 1, QStringLiteral("因子浓度"), Edit_YinZiNongDu);
    put(3, 0, QStringLiteral("持续时间"), Edit_ChiXuShiJian);
    put(3, 1, QStringLiteral("备注信息"), Edit_BeiZhuXinXi);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    ev->addLayout(form);
    // The seven captions must keep the order in which showBatch lists its strings, because the
    // grid matches them by position only.
    PiLiang = new TPiLiangDengJi(entry, ev, QStringLiteral("本次消毒灭菌登记表:"),
                                 {"消毒操作时间", "持续时间", "消毒对象", "消毒方式", "消毒因子", "因子浓度", "备注信息"},
                                 QStringLiteral("剔除项目"));
    Tabs->addTab(entry, QStringLiteral("消毒灭菌登记"));
    // Date and time are not part of the chain. The note is its last field, so Enter there does not
    // move on, and adding the entry takes the button.
    DengJiGongJu::HuiCheXiaYiGe(this, {ComboBox_CaoZuoYuan, ComboBox_XiaoDuDuiXiang, ComboBox_XiaoDuFangShi,
                                       ComboBox_XiaoDuYinZi, Edit_YinZiNongDu, Edit_ChiXuShiJian, Edit_BeiZhuXinXi});

    // The callbacks get a grid row and use it directly as an index into m_batch. This holds
    // because every change to m_batch is followed by showBatch.
    PiLiang->tiChuWenBen = [this](int r) {
        const _XiaoDuMieJunRec &x = m_batch.at(r);
        return QStringLiteral("确认剔除该条目吗?\r\n消毒对象: %1\r\n消毒方式: %2\r\n操作时间: %3")
            .arg(x.XIAODUDUIXIANG, x.XIAODUFANGSHI, x.CAOZUOSHIJIAN.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    };
    // Redrawing right after the removal restores the match of rows and records: once record 1 of
    // three is gone, the former record 2 stands in row 1.
    PiLiang->tiChu = [this](int r) {
        m_batch.removeAt(r);
        showBatch();
    };
    // The whole batch goes to the store in one call. Its result decides whether TPiLiangDengJi
    // empties the batch or keeps it.
    PiLiang->cunPan = [this] { return MyDataModule()->XiaoDuMieJun_ZengJia(m_pUSD, m_batch); };
    PiLiang->qingKong = [this] {
        m_batch.clear();
        showBatch();
    };
    connect(PiLiang->Button_NaRuDengJi, &QPushButton::clicked, this, &TXiaoDuMieJunDengJi::Button_NaRuDengJiClick);

    // ---- the query
    auto *query = new QWidget(Tabs);
    auto *qv = new QVBoxLayout(query);
    Page.build(query, qv, &m_pUSD, QStringLiteral("操作起始日期"), QStringLiteral("操作截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid_ChaXun"), QStringLiteral("XIAODUDUIXIANG"));
    // Despite its name, this button withdraws a stored disinfection entry.
    Button_RuKuDanGuanHu = new QPushButton(QStringLiteral("单个撤销登记"), query);
    Page.bar->addWidget(Button_RuKuDanGuanHu);
    Tabs->addTab(query, QStringLiteral("消毒灭菌查询"));
    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TXiaoDuMieJunDengJi::Button_ChaXunClick);
    connect(Button_RuKuDanGuanHu, &QPushButton::clicked, this, &TXiaoDuMieJunDengJi::Button_RuKuDanGuanHuClick);

    // A failed read must not keep the window from opening. The operator list then stays empty,
    // XuanZhongId gives -1 and adding an entry is refused, while the query tab can still be used.
    try {
        DengJiGongJu::TianCaoZuoYuan(ComboBox_CaoZuoYuan,
                                     ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(),
                                                                     ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    WanCheng();
}

// Must run after each change to m_batch. The strings follow the captions given in the constructor,
// and the operator is not among them.
void TXiaoDuMieJunDengJi::showBatch()
{
    QList<QStringList> rows;
    for (const _XiaoDuMieJunRec &x : std::as_const(m_batch))
        rows << QStringList{x.CAOZUOSHIJIAN.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                            x.CHIXUSHIJIAN,
                            x.XIAODUDUIXIANG,
                            x.XIAODUFANGSHI,
                            x.XIAODUYINZI,
                            x.YINZINONGDU,
                            x.BEIZHUXINXI};
    PiLiang->ShuaXin(rows);
}

// Checks the object, the method and the operator in this order and stops at the first one missing,
// so a single field is marked at a time. Nothing is added to the batch until all checks have
// passed.
void TXiaoDuMieJunDengJi::Button_NaRuDengJiClick()
{
    const QString duixiang = ComboBox_XiaoDuDuiXiang->currentText().trimmed();
    const QString fangshi = ComboBox_XiaoDuFangShi->currentText().trimmed();
    const QString refusal = QStringLiteral("必须输入消毒对象和消毒方式才能登记");
    if (duixiang.isEmpty()) {
        DengJiGongJu::BiaoJi(this, ComboBox_XiaoDuDuiXiang, refusal);
        return;
    }
    if (fangshi.isEmpty()) {
        DengJiGongJu::BiaoJi(this, ComboBox_XiaoDuFangShi, refusal);
        return;
    }
    // Negative when the operators could not be read or none is available; an entry without an
    // operator must not enter the batch.
    const qint64 czy = DengJiGongJu::XuanZhongId(ComboBox_CaoZuoYuan);
    if (czy < 0) {
        DengJiGongJu::BiaoJi(this, ComboBox_CaoZuoYuan, QStringLiteral("没有可选的操作员,不能登记"));
        return;
    }
    _XiaoDuMieJunRec x;
    try {
        // The record number is drawn when the entry joins the batch, not when it is stored. If
        // that fails, nothing is added and the fields keep their contents. Removing an entry later
        // leaves its number unused, so gaps in the numbering are normal.
        x.MINGXIJILUHAO = MyDataModule()->DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    x.CAOZUOSHIJIAN = QDateTime(DateEdit_CaoZuo->date(), TimeEdit_CaoZuo->time());
    // This is the operator chosen in the list, who may differ from the logged-in user; the latter
    // is passed separately when the batch is stored.
    x.CAOZUOYUANSN = czy;
    x.XIAODUDUIXIANG = duixiang;
    x.XIAODUFANGSHI = fangshi;
    // Agent, concentration, duration and note may be empty; only their surrounding spaces are
    // removed.
    x.XIAODUYINZI = ComboBox_XiaoDuYinZi->currentText().trimmed();
    x.YINZINONGDU = Edit_YinZiNongDu->text().trimmed();
    x.CHIXUSHIJIAN = Edit_ChiXuShiJian->text().trimmed();
    x.BEIZHUXINXI = Edit_BeiZhuXinXi->text().trimmed();
    m_batch << x;
    showBatch();
    // agent, concentration, note, operator and time stay for the next entry
    ComboBox_XiaoDuDuiXiang->setCurrentIndex(-1);
    // Needed as well as the index: after free typing the index may already be -1, and setting it
    // again would leave the typed text standing.
    ComboBox_XiaoDuDuiXiang->setEditText(QString());
    ComboBox_XiaoDuFangShi->setCurrentIndex(-1);
    ComboBox_XiaoDuFangShi->setEditText(QString());
    Edit_ChiXuShiJian->clear();
    // The next entry begins with its object, the first of the fields just emptied.
    ComboBox_XiaoDuDuiXiang->setFocus();
}

void TXiaoDuMieJunDengJi::Button_ChaXunClick()
{
    const QDate from = Page.DateEdit_Dt1->date();
    const QDate to = Page.DateEdit_Dt2->date();
    // The record number is loaded with the rows but gets no column; withdrawing an entry reads it
    // from the data set.
    Page.ZhiXing([&] { return ChaXun(*MyDataModule(), from, to); },
                 {{"CAOZUOSHIJIAN", "消毒操作时间"},
                  {"CHIXUSHIJIAN", "持续时间"},
                  {"CAOZUOYUANMINGCHENG", "操作员"},
                  {"XIAODUDUIXIANG", "消毒对象"},
                  {"XIAODUFANGSHI", "消毒方式"},
                  {"XIAODUYINZI", "消毒因子"},
                  {"YINZINONGDU", "因子浓度"},
                  {"BEIZHUXINXI", "备注信息"}});
}

void TXiaoDuMieJunDengJi::Button_RuKuDanGuanHuClick()
{
    const int r = Page.Grid.currentRow();
    if (r < 0)
        return;
    // A reference to the page's current data, not a copy, so everything needed from the row is
    // read before the query runs again.
    const fb::DataSet &ds = Page.ShuJu();
    // Object and method are taken as the grid shows them, while the time is formatted from the
    // data to show hours and minutes whatever format the grid uses.
    const QString q = QStringLiteral("确认要撤销该消毒登记吗?\r\n\r\n消毒对象：%1\r\n\r\n消毒方式:%2\r\n消毒时间: %3")
                          .arg(Page.Grid.text(r, "XIAODUDUIXIANG"), Page.Grid.text(r, "XIAODUFANGSHI"),
                               ds.value(r, QStringLiteral("CAOZUOSHIJIAN"))
                                   .toDateTime()
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    if (TzqkFunPack::MessageBox_Confirm(q) != TzqkFunPack::mrYes)
        return;
    // The number is read from the row and passed before the list is refreshed. Only a successful
    // deletion runs the query again, with the dates then in the fields; after a failure the list
    // stays as it was.
    if (MyDataModule()->XiaoDuMieJun_ShanChu(m_pUSD, ds.value(r, QStringLiteral("MINGXIJILUHAO")).toLongLong())) {
        Button_ChaXunClick();
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    } else {
        TzqkFunPack::MessageBox_Information(QStringLiteral("操作失败!"));
    }
}
