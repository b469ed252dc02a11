/*
 * Searches cancelled charge bills and shows them as a list, a totals line and a panel with the
 * lines of one bill. The query button gathers the filters into a TCheXiaoDanJuTiaoJian, GouZao
 * turns them into SQL, ChaXun runs it, and Page holds the result. ZongJi and the detail panel both
 * read that held result, so they depend on a finished query. The query class is static and keeps
 * no state, so it can be called without a window.
 */
#include "UYiCheXiaoShouFeiDanJuChaXunFrm.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The first string of a pair is the dataset field, the second its heading. The fields must match
// the names in JiChuWenBen letter for letter, CHEXIAOZHEMINGCHNEG included; BINGRENSN_XS is the
// exception, as ChaXun adds it later.
const TLieDingYi kLie = {{"CHEXIAOSHIJIAN", "撤销时间"},     {"CHEXIAOZHEMINGCHNEG", "撤销者"},
                         {"SHOUFEIDANJUHAO", "收费单据号"}, {"SHOUFEISHIJIAN", "收费时间"},
                         {"BINGRENSN_XS", "人员ID"},        {"XM", "姓名"},
                         {"XB", "性别"},                    {"YHJE", "已优惠额"},
                         {"ZJE", "应收合计"},               {"FUKUAN_A1", "三方支付"},
                         {"XJ_A1K2", "三方应付额"},         {"FUKUAN_A2", "个人支付"},
                         {"XJ_A2K2", "个人应付额"},         {"GERENQIANFEIJINE", "个人欠费"},
                         {"SHOUFEIFANGSHI", "收费方式"},    {"YAOPINCAILIAOCHUKU", "库存处理"},
                         {"YISHENGMINGCHENG", "开单医生"},  {"DEPTNAME", "开单科室"},
                         {"SHOUFEIYUANMINGCHENG", "收费员"}, {"CHEXIAOBEIZHUXINXI", "单据撤销备注"},
                         {"MENZHENZHENDUAN", "门诊诊断"},   {"ICDBIANMA", "疾病ICD编码"}};
const TLieDingYi kMingXi = {{"MLSN", "目录ID"}, {"MC", "名称"},     {"GG", "规格"},  {"DW", "单位"},
                            {"SL", "数量"},     {"DJ_K2", "单价"}, {"XJJE", "小计"}};
// These fields describe the bill and come from the main result; MingXi does not select them.
const TLieDingYi kTou = {{"CHEXIAOSHIJIAN", "撤销时间"}, {"SHOUFEIDANJUHAO", "收费单号"}, {"XM", "病人姓名"},
                         {"SHOUFEISHIJIAN", "收费时间"}};
} // namespace

QString TYiCheXiaoShouFeiDanJuChaXun::JiChuWenBen()
{
    // With XJ_A1K1 60, XJ_A1K2 50, XJ_A2K1 40 and XJ_A2K2 35, ZJE is 85 and YHJE is 10 + 5 = 15;
    // if XJ_A2K3 is 20 and XJ_A2K4 is 10, GERENQIANFEIJINE is 5. A NULL in one of the operands
    // makes the whole expression NULL. The user table is joined three times, once per role, and
    // the left joins keep a bill whose user or department row is gone.
    return QStringLiteral(
        "SELECT A.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, A.FUKUAN_A1, A.FUKUAN_A2, A.XJ_A1K2,"
        " A.XJ_A2K2, A.SHOUFEIFANGSHI, A.YAOPINCAILIAOCHUKU, A.CHEXIAOSHIJIAN, A.CHEXIAOZHESN, A.CHEXIAOBEIZHUXINXI,"
        " A.ICDBIANMA, A.MENZHENZHENDUAN, A.XJ_A2K2 - (A.XJ_A2K3 + A.XJ_A2K4) AS GERENQIANFEIJINE,"
        " (A.XJ_A1K2 + A.XJ_A2K2) AS ZJE, (A.XJ_A1K1 - A.XJ_A1K2 + A.XJ_A2K1 - A.XJ_A2K2) AS YHJE,"
        " B.USERNAME AS YISHENGMINGCHENG, C.USERNAME AS SHOUFEIYUANMINGCHENG, D.DEPTNAME,"
        " E.USERNAME AS CHEXIAOZHEMINGCHNEG"
        " FROM G_AE23_A1T2 A LEFT JOIN G_AE01_A1 B ON A.YISHENGSN = B.USERSN"
        " LEFT JOIN G_AE01_A1 C ON A.SHOUFEIYUANSN = C.USERSN"
        " LEFT JOIN G_AE02_A1 D ON A.KESHISN = D.DEPTSN"
        " LEFT JOIN G_AE01_A1 E ON A.CHEXIAOZHESN = E.USERSN"
        " WHERE A.CHEXIAOSHIJIAN >= :SQLDt1 AND A.CHEXIAOSHIJIAN <= :SQLDt2");
}

void TYiCheXiaoShouFeiDanJuChaXun::GouZao(TChaXunYuJu &q, const TCheXiaoDanJuTiaoJian &t)
{
    q.ChongZhi();
    q.TianJiaId(QStringLiteral("A.BINGRENSN"), t.bingren);
    q.TianJiaId(QStringLiteral("A.SHOUFEIYUANSN"), t.shoufeiyuan);
    q.TianJiaId(QStringLiteral("A.CHEXIAOZHESN"), t.chexiaozhe);
    // The sort clause has to follow the filters, since SQL accepts no further conditions after
    // ORDER BY. Its leading space separates it from the text before it.
    q.TianJia(QStringLiteral(" ORDER BY A.CHEXIAOSHIJIAN DESC"));
    q.SheRiQi(t.from, t.to);
}

fb::DataSet TYiCheXiaoShouFeiDanJuChaXun::ChaXun(TMyDataModule &dm, const TCheXiaoDanJuTiaoJian &t)
{
    TChaXunYuJu q(JiChuWenBen());
    GouZao(q, t);
    fb::DataSet ds = q.ZhiXing(dm);
    const int col = ds.fieldIndex(QStringLiteral("BINGRENSN"));
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("BINGRENSN_XS"), [&](int r) {
        // A NULL id converts to 0, so NULL, 0 and negative ids show "--", while 1024 shows "1024".
        const qint64 id = ds.value(r, col).toLongLong();
        return id > 0 ? QString::number(id) : QStringLiteral("--");
    });
    return ds;
}

fb::DataSet TYiCheXiaoShouFeiDanJuChaXun::MingXi(TMyDataModule &dm, qint64 shoufeidanjuhao)
{
    // The line total is computed by the database: a price of 12.50 and a quantity of 3 give an
    // XJJE of 37.50.
    return dataaccess::query(dm, QStringLiteral("SELECT B.MINGXIJILUSN, B.MLSN, B.MC, B.GG, B.DW, B.SL, B.DJ_K2,"
                                   " (B.DJ_K2 * B.SL) AS XJJE FROM G_AE23_A2T2 B"
                                   " WHERE B.SHOUFEIDANJUHAO = :SQLSHOUFEIDANJUHAO ORDER BY B.MINGXIJILUSN"),
                    {{QStringLiteral("SQLSHOUFEIDANJUHAO"), shoufeidanjuhao}});
}

QString TYiCheXiaoShouFeiDanJuChaXun::ZongJi(const fb::DataSet &ds)
{
    using namespace ChaXunGongJu;
    // The first arg fills %1 with the bill count; the second takes five strings at once and fills
    // %2 to %6 in the order given, so moving an argument moves its amount to another label. %3 is
    // the sum of %4 and %5, as ZJE is built from those two columns.
    return QStringLiteral("总计 %1 张收费单,已优惠合计%2元。优惠后应收总金额%3元（其中三方支付%4元，个人支付%5元）。个人欠费%6元")
        .arg(ds.rowCount())
        .arg(moneyText(HeJi(ds, QStringLiteral("YHJE"))), moneyText(HeJi(ds, QStringLiteral("ZJE"))),
             moneyText(HeJi(ds, QStringLiteral("XJ_A1K2"))), moneyText(HeJi(ds, QStringLiteral("XJ_A2K2"))),
             moneyText(HeJi(ds, QStringLiteral("GERENQIANFEIJINE"))));
}

TYiCheXiaoShouFeiDanJuChaXunFrm::TYiCheXiaoShouFeiDanJuChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("已撤销收费单据查询"))
{
    auto *body = new QWidget(this);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    ZhuBuJu()->addWidget(body, 1);
    Page.build(body, v, &m_pUSD, QStringLiteral("撤单起始日期"), QStringLiteral("撤单截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid_DanJu"), QStringLiteral("XM"));
    Edit_JiaoFeiRen = Page.TianJiaXuanZe(QStringLiteral("指定缴费人"), QStringLiteral("(全部)"), 1);
    ComboBox_ShouFeiYuan = Page.TianJiaXuanXiang(QStringLiteral("指定单据收费员"), {}, 1);
    ComboBox_CheXiaoZhe = Page.TianJiaXuanXiang(QStringLiteral("指定撤销者"), {}, 1);
    // Declared outside the try because both boxes use it. If the read fails, the error is shown,
    // ops stays empty and the window is still built.
    fb::DataSet ops;
    try {
        ops = ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(), ChaXunGongJu::CaoZuoYuanGeShi::MingId);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    ChaXunGongJu::TianCaoZuoYuan(ComboBox_ShouFeiYuan, ops);
    ChaXunGongJu::TianCaoZuoYuan(ComboBox_CheXiaoZhe, ops);
    for (const char *f : {"YHJE", "ZJE", "GERENQIANFEIJINE"})
        Page.Grid.model->setDecimals(QLatin1String(f), 2);
    Button2 = new QPushButton(QStringLiteral("显示收费单明细"), body);
    Page.bar->insertWidget(2, Button2);
    // The bill number is looked up when the panel asks for a row, not here, so it comes from the
    // latest query result.
    MingXiMianBan = new TMingXiMianBan(body, Page, kTou, kMingXi, [this](int row) {
        return TYiCheXiaoShouFeiDanJuChaXun::MingXi(
            *MyDataModule(), Page.ShuJu().value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong());
    });
    MingXiMianBan->Grid.model->setDecimals(QStringLiteral("DJ_K2"), 2);
    MingXiMianBan->Grid.model->setDecimals(QStringLiteral("XJJE"), 2);
    v->addWidget(MingXiMianBan);

    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TYiCheXiaoShouFeiDanJuChaXunFrm::Button_ChaXunClick);
    connect(Edit_JiaoFeiRen->Button, &QPushButton::clicked, this,
            [this] { Edit_JiaoFeiRen->XuanBingRen(&m_pUSD, QStringLiteral("(无)")); });
    connect(Button2, &QPushButton::clicked, MingXiMianBan, &TMingXiMianBan::QieHuan);
    WanCheng();
}

void TYiCheXiaoShouFeiDanJuChaXunFrm::Button_ChaXunClick()
{
    TCheXiaoDanJuTiaoJian t;
    t.from = Page.DateEdit_Dt1->date();
    t.to = Page.DateEdit_Dt2->date();
    t.bingren = Edit_JiaoFeiRen->Tag;
    t.shoufeiyuan = ChaXunGongJu::XuanZhongId(ComboBox_ShouFeiYuan);
    t.chexiaozhe = ChaXunGongJu::XuanZhongId(ComboBox_CheXiaoZhe);
    // The totals are computed only after ZhiXing reports success, because they read the data it
    // has just stored in Page.
    if (Page.ZhiXing([&] { return TYiCheXiaoShouFeiDanJuChaXun::ChaXun(*MyDataModule(), t); }, kLie))
        Page.SheZongJi(TYiCheXiaoShouFeiDanJuChaXun::ZongJi(Page.ShuJu()));
}
