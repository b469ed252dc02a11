/*
 * Lists outpatient logs for a visit-date range with optional filters, counts them, and prints one
 * log or the listed rows. The query class holds one list statement with placeholders. TiaoJian
 * puts the same conditions into the list and into the count, so both describe the same logs. The
 * window turns its controls into one filter record, streams the list into the page's grid and then
 * asks for the totals. Age, temperature text and the Chinese/Western mark are not selected from
 * the database; XianShiLie computes them from raw columns of the loaded rows.
 */
#include "UMenZhenDengJiRiZhiChaXun.h"

#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
// Field name and caption of the grid columns, in display order. FENLEI_XS, NIANLING and TIWEN_XS
// do not occur in the SELECT and exist only after XianShiLie has run; the other names must match a
// column or alias of JiChuWenBen.
const TLieDingYi kLie = {
    {"FENLEI_XS", "分类"},     {"MENZHENSHIJIAN", "门诊时间"}, {"CHUZHENFUZHEN", "初/复"},   {"MENZHENLEIXING", "门诊类型"},
    {"BINGRENSN", "人员ID"},   {"AAC003", "姓名"},             {"AAC002", "身份证号"},       {"XB", "性别"},
    {"NIANLING", "年龄"},      {"PROFESSIONAL", "职业"},       {"LXDZ_TXDZ", "通讯地址"},    {"FABINGSHIJIAN", "发病时间"},
    {"TIWEN_XS", "体温(℃)"},   {"ZHUSHU", "主诉"},             {"BINGSHI", "病史"},          {"TIGEJIANCHA", "查体"},
    {"FUZHUJIANCHA", "辅助检查"}, {"MENZHENZHENDUAN", "诊断"}, {"MENZHENCHULI", "处理"},      {"MENZHENYIZHU", "医嘱"},
    {"SHUXIEZHE", "门诊者"},   {"ICDBIANMA", "疾病ICD编码"},   {"SHENQIANZHE", "审签者"},    {"WORKPLACE", "工作单位"},
    {"LXDH", "联系电话"}};
} // namespace

// ---- the query

QString TMenZhenDengJiRiZhiChaXun::JiChuWenBen()
{
    // Each "!" placeholder stands twice and must be filled in both places, or the time limit and
    // the key list would describe different logs. Every nested level names G_MR_A1 "A", which lets
    // one condition text fit both. Example with the cap of 5000: if 7000 logs match, the inner MIN
    // is the time of the 5000th latest; if 300 match, it is the oldest of those 300; if none
    // match, COALESCE falls back to the start date. The outer joins keep a log whose patient,
    // writer or signer has no row.
    return QStringLiteral(
        "SELECT C.USERNAME AS SHUXIEZHE, D.USERNAME AS SHENQIANZHE, B.AAC001, B.AAC002, B.AAC003, B.XB, B.CSRQ,"
        " B.LXDZ_TXDZ, B.PROFESSIONAL, B.WORKPLACE, B.LXDH, B.BM1, B.BM2, A.MENZHENJILUSN, A.SHUXIEZHESN,"
        " A.SHENQIANZHESN, A.FABINGSHIJIAN, A.MENZHENSHIJIAN, A.BINGRENSN, A.MENZHENLEIXING, A.CHUZHENFUZHEN,"
        " A.ZHUSHU, A.BINGSHI, A.TIGEJIANCHA, A.FUZHUJIANCHA, A.MENZHENZHENDUAN, A.MENZHENCHULI, A.MENZHENYIZHU,"
        " A.TIWEN, A.TIWEN AS TIWEN_1, A.XUEYA1, A.XUEYA2, A.XUETANG, A.TIZHONG, A.SHIFOUZHONGYI, A.ICDBIANMA,"
        " A.BIANZHENGFENXI, A.ZHILIAOXIAOGUO"
        // The latest logs first, as a person looks for them. The descending index on the visit
        // time gives the time of the oldest log kept (reading only the logs kept), so only the
        // logs from that time on are read and their keys sorted with the number for the ties;
        // each log carries seven long texts, which are joined after and keep the keys' order
        // as the driving stream of the outer joins.
        " FROM (SELECT A.MENZHENJILUSN AS SN FROM G_MR_A1 A"
        " WHERE (NOT A.SHIFOUDAIBAN) AND A.MENZHENSHIJIAN <= :SQLDt2 !TiaoJian"
        " AND A.MENZHENSHIJIAN >= COALESCE((SELECT MIN(L.T) FROM (SELECT A.MENZHENSHIJIAN AS T FROM G_MR_A1 A"
        " WHERE (NOT A.SHIFOUDAIBAN) AND A.MENZHENSHIJIAN >= :SQLDt1 AND A.MENZHENSHIJIAN <= :SQLDt2 !TiaoJian"
        " ORDER BY A.MENZHENSHIJIAN DESC FETCH FIRST !ShangXian ROWS ONLY) L), :SQLDt1)"
        " ORDER BY A.MENZHENSHIJIAN DESC, A.MENZHENJILUSN DESC FETCH FIRST !ShangXian ROWS ONLY) K"
        " LEFT JOIN G_MR_A1 A ON A.MENZHENJILUSN = K.SN"
        " LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001"
        " LEFT JOIN G_AE01_A1 C ON A.SHUXIEZHESN = C.USERSN"
        " LEFT JOIN G_AE01_A1 D ON A.SHENQIANZHESN = D.USERSN");
}

namespace {
// The conditions go into the statements' "!TiaoJian".
const QString kTiaoJian = QStringLiteral("TiaoJian");
} // namespace

// Shared by the list and the count. Conditions may use only columns of G_MR_A1, since the patient
// and user tables are joined later and do not appear in the count at all.
void TMenZhenDengJiRiZhiChaXun::TiaoJian(TChaXunYuJu &q, const TMenZhenRiZhiTiaoJian &t)
{
    q.ChongZhi();
    // The two ids and the visit type are handed over even when unset, so skipping -1 and the empty
    // text is left to these helpers.
    q.TianJiaId(QStringLiteral("A.SHUXIEZHESN"), t.yisheng, kTiaoJian);
    q.TianJiaId(QStringLiteral("A.BINGRENSN"), t.bingren, kTiaoJian);
    q.TianJiaWenBen(QStringLiteral("A.MENZHENLEIXING"), t.leixing, kTiaoJian);
    // The two branches complement each other: a signer id of 7 counts as signed, while 0, a
    // negative id and NULL count as unsigned. NULL needs its own test because "NULL <= 0" is not
    // true in SQL, and the parentheses keep the OR from breaking out of the surrounding ANDs. With
    // 0 nothing is added.
    if (t.shenqian == 1)
        q.TianJia(QStringLiteral(" AND A.SHENQIANZHESN > 0 "), kTiaoJian);
    else if (t.shenqian == 2)
        q.TianJia(QStringLiteral(" AND ( A.SHENQIANZHESN <= 0 OR A.SHENQIANZHESN IS NULL ) "), kTiaoJian);
    q.SheRiQi(t.from, t.to);
}

// The cap is kept apart from the conditions because the count statement has no "!ShangXian" and
// has to see every matching log.
void TMenZhenDengJiRiZhiChaXun::GouZao(TChaXunYuJu &q, const TMenZhenRiZhiTiaoJian &t)
{
    TiaoJian(q, t);
    q.TianJia(QString::number(ShangXian), QStringLiteral("ShangXian"));
}

// Runs the query and fills the computed texts for all rows before returning, so the caller gets a
// finished data set.
fb::DataSet TMenZhenDengJiRiZhiChaXun::ChaXun(TMyDataModule &dm, const TMenZhenRiZhiTiaoJian &t)
{
    TChaXunYuJu q(JiChuWenBen());
    GouZao(q, t);
    fb::DataSet ds = q.ZhiXing(dm);
    XianShiLie(ds);
    return ds;
}

// Only prepares the statement and hands its ownership to the caller. The computed columns are
// still missing here; whoever fetches the rows has to apply XianShiLie to them.
std::unique_ptr<fb::Statement> TMenZhenDengJiRiZhiChaXun::LieBiao(TMyDataModule &dm, const TMenZhenRiZhiTiaoJian &t)
{
    TChaXunYuJu q(JiChuWenBen());
    GouZao(q, t);
    return q.prepare(dm);
}

void TMenZhenDengJiRiZhiChaXun::XianShiLie(fb::DataSet &ds)
{
    // The source columns are looked up once, before the row callbacks use them, so the data set
    // must carry these four fields under these names.
    const int csrq = ds.fieldIndex(QStringLiteral("CSRQ"));
    const int mzsj = ds.fieldIndex(QStringLiteral("MENZHENSHIJIAN"));
    const int tiwen = ds.fieldIndex(QStringLiteral("TIWEN"));
    const int zhongyi = ds.fieldIndex(QStringLiteral("SHIFOUZHONGYI"));
    // The age runs from the birth date to the day of the visit, not to today, so an old log shows
    // the same age whenever it is listed.
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("NIANLING"), [&](int r) {
        return TzqkFunPack_Text::zqkConvertBirthdayToAgeByDate(ds.value(r, csrq).toDateTime().date(),
                                                               ds.value(r, mzsj).toDateTime().date());
    });
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("TIWEN_XS"), [&](int r) { return TiWenWenBen(ds.value(r, tiwen)); });
    // A NULL mark reads as false and therefore shows as Western. Both totals treat it the same
    // way, so the marks in the list and the counts agree.
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("FENLEI_XS"), [&](int r) {
        return ds.value(r, zhongyi).toBool() ? QStringLiteral("中") : QStringLiteral("西");
    });
}

// The Western figure is the remainder, not a count of its own: 120 visits with 45 Chinese give 75
// Western, so the parts add up to the total.
QString TMenZhenDengJiRiZhiChaXun::ZongJiWenBen(qint64 renci, qint64 zhongyi)
{
    return QStringLiteral("共计 %1 人次(其中中医%2人次,西医%3人次)").arg(renci).arg(zhongyi).arg(renci - zhongyi);
}

// Counts just the rows held in the data set, so for a capped list it covers no more than the cap.
// Without the mark column the loop does not run and all rows count as Western.
QString TMenZhenDengJiRiZhiChaXun::ZongJi(const fb::DataSet &ds)
{
    const int col = ds.fieldIndex(QStringLiteral("SHIFOUZHONGYI"));
    int zhongyi = 0;
    for (int r = 0; col >= 0 && r < ds.rowCount(); ++r)
        if (ds.value(r, col).toBool())
            ++zhongyi;
    return ZongJiWenBen(ds.rowCount(), zhongyi);
}

QString TMenZhenDengJiRiZhiChaXun::ZongJi(TMyDataModule &dm, const TMenZhenRiZhiTiaoJian &t)
{
    // COUNT over the CASE skips NULL, and the CASE without ELSE yields NULL for FALSE as well as
    // for NULL. Three logs marked TRUE, FALSE and NULL give 3 and 1.
    TChaXunYuJu q(QStringLiteral("SELECT COUNT(*), COUNT(CASE WHEN A.SHIFOUZHONGYI THEN 1 END) FROM G_MR_A1 A"
                                 " WHERE (NOT A.SHIFOUDAIBAN) AND A.MENZHENSHIJIAN >= :SQLDt1"
                                 " AND A.MENZHENSHIJIAN <= :SQLDt2 !TiaoJian"));
    // Conditions and dates only, without the cap.
    TiaoJian(q, t);
    const fb::DataSet n = q.ZhiXing(dm);
    const qint64 renci = n.value(0, 0).toLongLong();
    QString text = ZongJiWenBen(renci, n.value(0, 1).toLongLong());
    // Exactly 5000 logs fit the list and add no note; from 5001 on the text says that only the
    // latest 5000 are listed.
    if (renci > ShangXian)
        text += QStringLiteral("（列表只列出最近的 %1 人次,请缩小查询范围）").arg(ShangXian);
    return text;
}

// Depends on the column arriving as Decimal: a number delivered in another type gives an empty
// text, just like NULL.
QString TMenZhenDengJiRiZhiChaXun::TiWenWenBen(const QVariant &v)
{
    // a temperature never measured is no temperature, not 0.0
    if (!v.isValid() || v.userType() != qMetaTypeId<Decimal>())
        return QString();
    const Decimal d = v.value<Decimal>();
    return d.isNegative() ? QString() : d.toString(1);
}

// ---- the window

TMenZhenDengJiRiZhiChaXunFrm::TMenZhenDengJiRiZhiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("门诊登记日志查询"))
{
    auto *body = new QWidget(this);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    ZhuBuJu()->addWidget(body, 1);
    // The page has to be built first, because the pickers, the button bar and the grid model used
    // below belong to it.
    Page.build(body, v, &m_pUSD, QStringLiteral("门诊起始日期"), QStringLiteral("门诊截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid"), QStringLiteral("AAC003"));
    // Streamed rows arrive in pieces and never pass through ChaXun; this filler gives each piece
    // its computed columns.
    Page.Grid.model->setPieceFiller(&TMenZhenDengJiRiZhiChaXun::XianShiLie);
    Edit_YiShengXinXi = Page.TianJiaXuanZe(QStringLiteral("指定门诊医生"), QStringLiteral("(全部)"));
    Edit_BingRenXingMing = Page.TianJiaXuanZe(QStringLiteral("指定病人"), QStringLiteral("(全部)"));
    ComboBox_MenZhenLeiXing = Page.TianJiaXuanXiang(QStringLiteral("门诊类型"), MenZhenLeiXing(), 1);
    // The item order is the code of the filter: 0 all, 1 signed, 2 unsigned. tiaoJian() passes the
    // index on unchanged, so reordering the items would change the query.
    ComboBox_ShiFouShenQian = Page.TianJiaXuanXiang(
        QStringLiteral("日志是否审签"), {QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")}, 1);
    Button_DaYin = new QPushButton(QStringLiteral("打印"), body);
    Page.bar->addWidget(Button_DaYin);
    PopupMenu_DaYin = new QMenu(this);
    PopupMenu_DaYin->addAction(QStringLiteral("重新打印当前单个门诊日志"), this,
                               &TMenZhenDengJiRiZhiChaXunFrm::MenuItem1Click);
    PopupMenu_DaYin->addSeparator();
    PopupMenu_DaYin->addAction(QStringLiteral("当前表格所有内容打印为登记表"), this,
                               &TMenZhenDengJiRiZhiChaXunFrm::MenuItem4Click);
    PopupMenu_DaYin->addAction(QStringLiteral("设计登记表打印格式模板"), this,
                               &TMenZhenDengJiRiZhiChaXunFrm::MenuItem5Click);

    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TMenZhenDengJiRiZhiChaXunFrm::Button_ChaXunClick);
    connect(Edit_YiShengXinXi->Button, &QPushButton::clicked, this,
            &TMenZhenDengJiRiZhiChaXunFrm::CornerButton_ZhiDingYiShengClick);
    connect(Edit_BingRenXingMing->Button, &QPushButton::clicked, this,
            &TMenZhenDengJiRiZhiChaXunFrm::CornerButton_ZhiDingJiaoFeiRenClick);
    connect(Button_DaYin, &QPushButton::clicked, this, &TMenZhenDengJiRiZhiChaXunFrm::Button_DaYinClick);
    Page.DateEdit_Dt1->setFocus();
    WanCheng();
}

// Position 0 means no filter. The other texts are themselves the values compared with
// MENZHENLEIXING, so rewording one changes which logs are found.
const QStringList &TMenZhenDengJiRiZhiChaXunFrm::MenZhenLeiXing()
{
    static const QStringList items = {QStringLiteral("(全部)"),   QStringLiteral("普通门诊"), QStringLiteral("发热门诊"),
                                      QStringLiteral("腹泻门诊"), QStringLiteral("慢病门诊"), QStringLiteral("专科门诊")};
    return items;
}

TMenZhenRiZhiTiaoJian TMenZhenDengJiRiZhiChaXunFrm::tiaoJian() const
{
    TMenZhenRiZhiTiaoJian t;
    t.from = Page.DateEdit_Dt1->date();
    t.to = Page.DateEdit_Dt2->date();
    t.yisheng = Edit_YiShengXinXi->Tag;
    t.bingren = Edit_BingRenXingMing->Tag;
    // Index 0 and the -1 of an empty selection both leave the type empty, which means all types.
    if (ComboBox_MenZhenLeiXing->currentIndex() > 0)
        t.leixing = ComboBox_MenZhenLeiXing->currentText();
    t.shenqian = qMax(0, ComboBox_ShiFouShenQian->currentIndex());
    return t;
}

void TMenZhenDengJiRiZhiChaXunFrm::Button_ChaXunClick()
{
    // The filters are read once, so the list and the totals answer the same question even if a
    // field is changed meanwhile. The totals are requested only when Stream reports success, and
    // that callback carries its own copy of the filters.
    const TMenZhenRiZhiTiaoJian t = tiaoJian();
    TMyDataModule &dm = *MyDataModule();
    // the first screen as soon as its rows come, the rest in the background; the counts read
    // the whole range on the server, so they come after
    if (Page.Stream([&] { return TMenZhenDengJiRiZhiChaXun::LieBiao(dm, t); }, kLie,
                    TMenZhenDengJiRiZhiChaXun::ShangXian,
                    {{QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd")},
                     {QStringLiteral("FABINGSHIJIAN"), QStringLiteral("yyyy-MM-dd")}}))
        Page.Summarize([&dm, t] { return TMenZhenDengJiRiZhiChaXun::ZongJi(dm, t); });
}

// The operators are read anew on each click. If that fails, the error is shown and the doctor
// chosen before stays in place.
void TMenZhenDengJiRiZhiChaXunFrm::CornerButton_ZhiDingYiShengClick()
{
    fb::DataSet ops;
    try {
        ops = ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(), ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    Edit_YiShengXinXi->CaiDanXuanZeCaoZuoYuan(ops, QStringLiteral("不指定医生"), QStringLiteral("指定一个医生"));
}

void TMenZhenDengJiRiZhiChaXunFrm::CornerButton_ZhiDingJiaoFeiRenClick()
{
    Edit_BingRenXingMing->XuanBingRen(&m_pUSD);
}

void TMenZhenDengJiRiZhiChaXunFrm::Button_DaYinClick()
{
    // popup() returns at once; the chosen action runs later through its own handler.
    PopupMenu_DaYin->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Button_DaYin));
}

namespace {
// Runs one call on a hidden print frame of `leibie`; an error of the report engine ends the
// call with its reason, the window stays as it was.
void daYin(QWidget *owner, const QString &leibie, const std::function<void(TFrame_PRN &)> &call)
{
    try {
        // The frame is destroyed when this block ends, even though it has the window as owner, so
        // the call must finish its work with the frame before it returns.
        std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(owner, leibie));
        if (!frame) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有%1的打印格式,无法打印!").arg(leibie));
            return;
        }
        frame->hide();
        call(*frame);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("打印失败!\r\n") + TMyDataModule::UserErrorText(e));
    }
}
} // namespace

void TMenZhenDengJiRiZhiChaXunFrm::MenuItem1Click()
{
    int row = Page.Grid.currentRow();
    // Without data or a current row there is nothing to reprint.
    if (Page.ShuJu().isEmpty() || row < 0)
        return;
    const qint64 key = Page.ShuJu().value(row, QStringLiteral("MENZHENJILUSN")).toLongLong();
    const qint64 patient = Page.ShuJu().value(row, QStringLiteral("BINGRENSN")).toLongLong();
    daYin(this, QStringLiteral("门诊登记日志"), [&](TFrame_PRN &f) {
        // The patient's record is read at print time inside the callback, so an error while
        // reading it is also reported by daYin.
        const TPatientData pd = MyDataModule()->RenYuan_DuQuDangAn(patient, m_pUSD);
        f.DaYinShuJu(&m_pUSD, key, {TValue::fromRecord(pd)});
    });
}

void TMenZhenDengJiRiZhiChaXunFrm::MenuItem4Click()
{
    // the register holds the whole list, not the rows fetched so far
    if (Page.ShuJu().isEmpty() || !Page.FetchWhole())
        return;
    // what the grid shows: the local filter's rows in the grid's order
    const fb::DataSet rows = Page.KeJianHang();
    // Taken after FetchWhole, so it refers to the complete list. Having no current row is allowed
    // here: the key is then -1 and the rows are printed all the same.
    const int row = Page.Grid.currentRow();
    const qint64 key = row >= 0 ? Page.ShuJu().value(row, QStringLiteral("MENZHENJILUSN")).toLongLong() : -1;
    daYin(this, QStringLiteral("门诊日志登记表"),
          [&](TFrame_PRN &f) { f.DaYinShuJu(&m_pUSD, key, {TValue::fromRecord(rows)}); });
}

void TMenZhenDengJiRiZhiChaXunFrm::MenuItem5Click()
{
    // Uses the same category name as the register print, so the template edited here belongs to
    // that print. It needs no query result.
    daYin(this, QStringLiteral("门诊日志登记表"), [&](TFrame_PRN &f) { f.SheJiDaYinMuBan(&m_pUSD); });
}
