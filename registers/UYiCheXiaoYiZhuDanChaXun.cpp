/*
 * Searches cancelled outpatient orders and shows them as a list, with a panel for the lines of one
 * order. The query button copies the filters into a TCheXiaoYiZhuTiaoJian, GouZao adds them to the
 * base SQL, ChaXun runs it and Page holds the result. The panel takes the order number from the
 * selected row of that result and passes it to MingXi, which runs its own query. There is no
 * totals step.
 */
#include "UYiCheXiaoYiZhuDanChaXun.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// USERNAME is the person who wrote the order and CHEXIAOZHEMINGCHENG the one who cancelled it;
// both are names from the same user table, so swapping the fields would give plausible but wrong
// columns.
const TLieDingYi kLie = {{"CHEXIAOSHIJIAN", "撤销时间"}, {"CHEXIAOZHEMINGCHENG", "撤销人"}, {"YIZHUSHIJIAN", "医嘱时间"},
                         {"YIZHUJILUSN", "医嘱号"},      {"SHOUFEIBIAOZHI", "收费"},         {"USERNAME", "医嘱者"},
                         {"AAC001", "个人编号"},         {"XB", "性别"},                     {"AAC003", "姓名"},
                         {"LINCHUANGZHENDUAN", "临床诊断"}, {"YONGYAOYIZHU", "用药医嘱"},    {"LXDZ_TXDZ", "联系地址"},
                         {"CHEXIAOBEIZHUXINXI", "撤销备注信息"}, {"ICDBIANMA", "疾病ICD编码"}};
// ZIBEI_XS is not a database column; MingXi adds it from SHIFOUZIBEI.
const TLieDingYi kMingXi = {{"FENLEI", "分类"},  {"ZIBEI_XS", "自备"},  {"MC", "名称"},        {"YONGLIANG", "用量"},
                            {"DW", "单位"},      {"GG", "规格"},        {"DANJIA_K2", "单价"}, {"PINDU", "频度"},
                            {"TIANSHU", "天(副)数"}, {"YONGFA", "用法"}, {"CAOYAOPAOZHI", "炮制"},
                            {"LINCHUANGYONGLIANG", "临床用量"}};
const TLieDingYi kTou = {{"CHEXIAOSHIJIAN", "撤销时间"}, {"YIZHUJILUSN", "医嘱单号"}, {"AAC003", "病人姓名"},
                         {"YIZHUSHIJIAN", "医嘱时间"}};
} // namespace

QString TYiCheXiaoYiZhuDanChaXunLei::JiChuWenBen()
{
    // Name, sex and address come from the patient table through BINGRENSN, not from the archived
    // order, so they show the patient record as it is now. If that record is missing, the left
    // join still returns the order, with these fields empty.
    return QStringLiteral(
        "SELECT M.YIZHUSHIJIAN, M.YONGYAOYIZHU, M.LINCHUANGZHENDUAN, M.SHOUFEIBIAOZHI, M.YIZHUZHESN, M.YIZHUJILUSN,"
        " M.CHEXIAOSHIJIAN, M.CHEXIAOZHESN, M.CHEXIAOBEIZHUXINXI, M.ICDBIANMA, C.AAC001, C.AAC002, C.AAC003, C.XB,"
        " C.CSRQ, C.LXDZ_TXDZ, D.USERNAME, E.USERNAME AS CHEXIAOZHEMINGCHENG"
        " FROM G_YIZHU_A1T2 M LEFT JOIN G_JCXXB C ON M.BINGRENSN = C.AAC001"
        " LEFT JOIN G_AE01_A1 D ON M.YIZHUZHESN = D.USERSN"
        " LEFT JOIN G_AE01_A1 E ON M.CHEXIAOZHESN = E.USERSN"
        " WHERE M.CHEXIAOSHIJIAN >= :SQLDt1 AND M.CHEXIAOSHIJIAN <= :SQLDt2 ");
}

void TYiCheXiaoYiZhuDanChaXunLei::GouZao(TChaXunYuJu &q, const TCheXiaoYiZhuTiaoJian &t)
{
    q.ChongZhi();
    q.TianJiaId(QStringLiteral("M.BINGRENSN"), t.bingren);
    q.TianJiaId(QStringLiteral("M.CHEXIAOZHESN"), t.chexiaozhe);
    // Goes after both id filters, because ORDER BY must close the statement.
    q.TianJia(QStringLiteral(" ORDER BY M.CHEXIAOSHIJIAN DESC"));
    q.SheRiQi(t.from, t.to);
}

fb::DataSet TYiCheXiaoYiZhuDanChaXunLei::ChaXun(TMyDataModule &dm, const TCheXiaoYiZhuTiaoJian &t)
{
    TChaXunYuJu q(JiChuWenBen());
    GouZao(q, t);
    return q.ZhiXing(dm);
}

fb::DataSet TYiCheXiaoYiZhuDanChaXunLei::MingXi(TMyDataModule &dm, qint64 yizhujilusn)
{
    // The sort keeps grouped lines together: first by FENLEI, then by FENZUDADANHAO, then by
    // ZUNEIPAIXUHAO within the group. Lines with group and position 2/1, 1/2 and 1/1 in one FENLEI
    // come out as 1/1, 1/2, 2/1.
    fb::DataSet ds = dataaccess::query(dm,
        QStringLiteral("SELECT YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                       " LINCHUANGYONGLIANG, YONGFA, DANJIA_K2, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI,"
                       " CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN FROM G_YIZHU_A2T2"
                       " WHERE YIZHUJILUSN = :SQLYIZHUJILUSN ORDER BY FENLEI, FENZUDADANHAO, ZUNEIPAIXUHAO"),
        {{QStringLiteral("SQLYIZHUJILUSN"), yizhujilusn}});
    const int col = ds.fieldIndex(QStringLiteral("SHIFOUZIBEI"));
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("ZIBEI_XS"), [&](int r) {
        // A NULL flag converts to false, so it leaves the cell empty just as a stored 0 does.
        return ds.value(r, col).toBool() ? QStringLiteral("是") : QString();
    });
    return ds;
}

TYiCheXiaoYiZhuDanChaXunFrm::TYiCheXiaoYiZhuDanChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("已撤销门诊医嘱查询"))
{
    auto *body = new QWidget(this);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    ZhuBuJu()->addWidget(body, 1);
    Page.build(body, v, &m_pUSD, QStringLiteral("撤销起始日期"), QStringLiteral("撤销截止日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid_DanJu"), QStringLiteral("AAC003"));
    Edit_BingRen = Page.TianJiaXuanZe(QStringLiteral("指定病人"), QStringLiteral("(全部)"), 1);
    ComboBox_CheXiaoRen = Page.TianJiaXuanXiang(QStringLiteral("指定撤销人"), {}, 1);
    try {
        ChaXunGongJu::TianCaoZuoYuan(ComboBox_CheXiaoRen,
                                     ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(),
                                                                     ChaXunGongJu::CaoZuoYuanGeShi::MingBuDaiId));
    } catch (const std::exception &e) {
        // If reading the operators throws, the fill in the try never runs, so the box is filled
        // here from an empty list. This happens before the message box, which waits for the user.
        ChaXunGongJu::TianCaoZuoYuan(ComboBox_CheXiaoRen, {});
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    Page.Label_ZongJi->clear(); // this list has no summary
    Button2 = new QPushButton(QStringLiteral("显示医嘱单明细"), body);
    Page.bar->insertWidget(2, Button2);
    // Page.ShuJu() is read at each call, so the row number refers to the result of the latest
    // query.
    MingXiMianBan = new TMingXiMianBan(body, Page, kTou, kMingXi, [this](int row) {
        return TYiCheXiaoYiZhuDanChaXunLei::MingXi(
            *MyDataModule(), Page.ShuJu().value(row, QStringLiteral("YIZHUJILUSN")).toLongLong());
    });
    v->addWidget(MingXiMianBan);

    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TYiCheXiaoYiZhuDanChaXunFrm::Button_TongJiClick);
    connect(Edit_BingRen->Button, &QPushButton::clicked, this,
            [this] { Edit_BingRen->XuanBingRen(&m_pUSD, QStringLiteral("(无)")); });
    connect(Button2, &QPushButton::clicked, MingXiMianBan, &TMingXiMianBan::QieHuan);
    WanCheng();
}

void TYiCheXiaoYiZhuDanChaXunFrm::Button_TongJiClick()
{
    TCheXiaoYiZhuTiaoJian t;
    t.from = Page.DateEdit_Dt1->date();
    t.to = Page.DateEdit_Dt2->date();
    // Tag carries the id of the chosen patient, while the edit shows text; the filter must use the
    // id.
    t.bingren = Edit_BingRen->Tag;
    t.chexiaozhe = ChaXunGongJu::XuanZhongId(ComboBox_CheXiaoRen);
    // The result of ZhiXing is not needed here, since no totals follow it.
    Page.ZhiXing([&] { return TYiCheXiaoYiZhuDanChaXunLei::ChaXun(*MyDataModule(), t); }, kLie);
}
