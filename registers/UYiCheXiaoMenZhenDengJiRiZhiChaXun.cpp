/*
 * Lists outpatient records that were deleted within a period, with who deleted them, when and with
 * what remark. The click handler packs the dates and the chosen deleter into a condition object;
 * the static ChaXun completes the base SQL through GouZao, runs it and appends three display
 * columns, and the page shows the result in the columns of kLie. The query side works without any
 * widget, so it depends only on the condition object and the data module.
 */
#include "UYiCheXiaoMenZhenDengJiRiZhiChaXun.h"

#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
// NIANLING, TIWEN_XS and FENLEI_XS are not in the SQL; ChaXun adds them under exactly these names.
const TLieDingYi kLie = {{"CHEXIAOSHIJIAN", "删除时间"}, {"CHEXIAOZHEMINGCHENG", "删除者"}, {"FENLEI_XS", "分类"},
                         {"MENZHENSHIJIAN", "门诊时间"}, {"CHUZHENFUZHEN", "初/复"},        {"MENZHENLEIXING", "门诊类型"},
                         {"BINGRENSN", "人员ID"},        {"AAC003", "姓名"},                {"XB", "性别"},
                         {"NIANLING", "年龄"},           {"LXDZ_TXDZ", "通讯地址"},         {"TIWEN_XS", "体温"},
                         {"ZHUSHU", "主诉"},             {"BINGSHI", "病史"},               {"TIGEJIANCHA", "查体"},
                         {"FUZHUJIANCHA", "辅助检查"},   {"MENZHENZHENDUAN", "诊断"},       {"MENZHENCHULI", "处理"},
                         {"MENZHENYIZHU", "医嘱"},       {"USERNAME", "门诊者"},            {"CHEXIAOBEIZHUXINXI", "删除备注信息"},
                         {"ICDBIANMA", "疾病ICD编码"}};
} // namespace

QString TYiCheXiaoMenZhenDengJiRiZhiChaXunLei::JiChuWenBen()
{
    // The operator table is joined twice, as C for the writer of the record and as D for the
    // person who deleted it, hence the alias for the second name. Left joins keep a record whose
    // people are no longer on file. The text ends inside the WHERE clause so that GouZao can add
    // to it.
    return QStringLiteral(
        "SELECT C.USERNAME, D.USERNAME AS CHEXIAOZHEMINGCHENG, B.AAC002, B.AAC003, B.XB, B.CSRQ, B.LXDZ_TXDZ,"
        " A.MENZHENJILUSN, A.SHUXIEZHESN, A.MENZHENSHIJIAN, A.BINGRENSN, A.MENZHENLEIXING, A.CHUZHENFUZHEN,"
        " A.ZHUSHU, A.BINGSHI, A.TIGEJIANCHA, A.FUZHUJIANCHA, A.MENZHENZHENDUAN, A.MENZHENCHULI, A.TIWEN,"
        " A.MENZHENYIZHU, A.SHIFOUZHONGYI, A.CHEXIAOSHIJIAN, A.CHEXIAOZHESN, A.CHEXIAOBEIZHUXINXI, A.ICDBIANMA"
        " FROM G_MR_A1T2 A LEFT JOIN G_AE01_A1 C ON A.SHUXIEZHESN = C.USERSN"
        " LEFT JOIN G_AE01_A1 D ON A.CHEXIAOZHESN = D.USERSN"
        " LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001"
        " WHERE A.CHEXIAOSHIJIAN >= :SQLDt1 AND A.CHEXIAOSHIJIAN <= :SQLDt2");
}

void TYiCheXiaoMenZhenDengJiRiZhiChaXunLei::GouZao(TChaXunYuJu &q, const TShanChuRiZhiTiaoJian &t)
{
    // The order of the steps matters: the statement is reset first, and the filter on the deleter
    // must precede ORDER BY, since SQL accepts no condition after it.
    q.ChongZhi();
    q.TianJiaId(QStringLiteral("A.CHEXIAOZHESN"), t.chexiaozhe);
    q.TianJia(QStringLiteral(" ORDER BY A.CHEXIAOSHIJIAN DESC"));
    q.SheRiQi(t.from, t.to);
}

fb::DataSet TYiCheXiaoMenZhenDengJiRiZhiChaXunLei::ChaXun(TMyDataModule &dm, const TShanChuRiZhiTiaoJian &t)
{
    TChaXunYuJu q(JiChuWenBen());
    GouZao(q, t);
    fb::DataSet ds = q.ZhiXing(dm);
    // Source columns are looked up once, before display columns are added, so the row functions
    // need no search by name.
    const int csrq = ds.fieldIndex(QStringLiteral("CSRQ"));
    const int mzsj = ds.fieldIndex(QStringLiteral("MENZHENSHIJIAN"));
    const int tiwen = ds.fieldIndex(QStringLiteral("TIWEN"));
    const int zhongyi = ds.fieldIndex(QStringLiteral("SHIFOUZHONGYI"));
    // The age is worked out for the day of the visit, not for today, so a record shows the same
    // age whenever it is listed.
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("NIANLING"), [&](int r) {
        return TzqkFunPack_Text::zqkConvertBirthdayToAgeByDate(ds.value(r, csrq).toDateTime().date(),
                                                               ds.value(r, mzsj).toDateTime().date());
    });
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("TIWEN_XS"), [&](int r) {
        const QVariant v = ds.value(r, tiwen);
        // A missing temperature, or a negative one such as -1, is shown as blank; zero is not
        // negative and is shown.
        if (v.userType() != qMetaTypeId<Decimal>() || v.value<Decimal>().isNegative())
            return QString();
        return v.value<Decimal>().normalized().toString();
    });
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("FENLEI_XS"), [&](int r) {
        // A null flag converts to false and therefore shows as 西.
        return ds.value(r, zhongyi).toBool() ? QStringLiteral("中") : QStringLiteral("西");
    });
    return ds;
}

TYiCheXiaoMenZhenDengJiRiZhiChaXun::TYiCheXiaoMenZhenDengJiRiZhiChaXun(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("已删除门诊登记日志查询"), QStringLiteral("已删除门诊日志查询"))
{
    auto *body = new QWidget(this);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    ZhuBuJu()->addWidget(body, 1);
    Page.build(body, v, &m_pUSD, QStringLiteral("删除起始日期"), QStringLiteral("删除截至日期"),
               QStringLiteral("执行查询"), QStringLiteral("StringGrid"), QStringLiteral("AAC003"));
    // The chooser is created by the page, so this must follow build and precede the connect on its
    // button.
    Edit_CheXiaoZhe = Page.TianJiaXuanZe(QStringLiteral("指定删除者"), QStringLiteral("(全部)"));
    connect(Page.Button_ChaXun, &QPushButton::clicked, this, &TYiCheXiaoMenZhenDengJiRiZhiChaXun::Button_ChaXunClick);
    connect(Edit_CheXiaoZhe->Button, &QPushButton::clicked, this,
            &TYiCheXiaoMenZhenDengJiRiZhiChaXun::CornerButton_ZhiDingYiShengClick);
    WanCheng();
}

void TYiCheXiaoMenZhenDengJiRiZhiChaXun::Button_ChaXunClick()
{
    TShanChuRiZhiTiaoJian t;
    t.from = Page.DateEdit_Dt1->date();
    t.to = Page.DateEdit_Dt2->date();
    // The filter uses the id kept in Tag, not the text visible in the edit.
    t.chexiaozhe = Edit_CheXiaoZhe->Tag;
    // The condition is captured by reference, so the page must run the query before this handler
    // returns.
    Page.ZhiXing([&] { return TYiCheXiaoMenZhenDengJiRiZhiChaXunLei::ChaXun(*MyDataModule(), t); }, kLie,
                 {{QStringLiteral("MENZHENSHIJIAN"), QStringLiteral("yyyy-MM-dd")}});
}

void TYiCheXiaoMenZhenDengJiRiZhiChaXun::CornerButton_ZhiDingYiShengClick()
{
    fb::DataSet ops;
    try {
        // The operators are read anew on each click. If that fails, the message is shown and the
        // deleter chosen before stays in force.
        ops = ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(), ChaXunGongJu::CaoZuoYuanGeShi::MingId);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    Edit_CheXiaoZhe->CaiDanXuanZeCaoZuoYuan(ops, QStringLiteral("不指定人员"), QStringLiteral("指定一个删除者"));
}
