/*
 * Builds the adverse drug reaction report form and gives the shared base form what is specific to
 * it: table and list configuration, widget layout, prefill for a patient or a listed row, input
 * check, delete prompt and a name made from the report's data. The parts are tied together by
 * object names: the layout creates each widget under a fixed name and later methods reach it
 * through the same string, so a rename has to be made in both places. Drug lines take one more
 * path, from a button's numeric tag to a line code such as HY2 and from there to the names of that
 * line's edits.
 */
#include "UYaoPinBuLiangFanYingJiShiJianBaoGaoFrm.h"

#include "UBaoGaoBiaoDanLie.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// JianCha returns these three texts unchanged, so a caller can tell which check failed by
// comparing with them. The sample date in the two date texts has the yyyyMMdd form that
// TianXinBaoGao writes.
const QString TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::BingRenText = QStringLiteral("必须选择一个报告的病人才能保存!");
const QString TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::FaShengShiJianText =
    QStringLiteral("发生时间填写错误,应当形如:20200721");
const QString TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::BaoGaoRiQiText = QStringLiteral("报告日期填写错误,应当形如:20200721");

namespace {
// Collected in a free function because the result is needed as a base constructor argument, before
// any member of this class exists.
TBaoGaoBiaoDanPeiZhi peiZhi()
{
    TBaoGaoBiaoDanPeiZhi p;
    p.caption = QStringLiteral("药品不良反应及事件报告");
    p.table = QStringLiteral("G_YPBLFYBGB");
    // Only the address is kept, so the column table must be returned by reference and outlive the
    // form.
    p.lie = &YaoPinBuLiangFanYingLie();
    // The left joins keep a report in the list when its operator or patient row is gone; the
    // joined columns are then null. Both ends of the period are inclusive. TianLieBiaoXinXi and
    // ShanChuQueRen read their values from this result by column name, so a column dropped here
    // would empty their output.
    p.liebiaoSelect = QStringLiteral(
        "SELECT A.LIUSHUISN, A.R_GUID, A.USERSN, A.BIANMA, A.BINGRENSN, A.SHIJIANMINGCHENG, A.FASHENGSHIJIAN,"
        " A.BAOGAORIQI, A.BEIZHUXINXI, B.USERNAME, C.AAC002, C.AAC003, C.LXDH, C.XB, C.CSRQ, C.MINZU"
        " FROM G_YPBLFYBGB A LEFT JOIN G_AE01_A1 B ON A.USERSN = B.USERSN"
        " LEFT JOIN G_JCXXB C ON A.BINGRENSN = C.AAC001"
        " WHERE A.BAOGAORIQI >= :SQLDT1 AND A.BAOGAORIQI <= :SQLDT2");
    // The keys are result column names. NIANLING is not among the selected columns, which hold
    // only the birth date CSRQ, so the age has to be added to the result before it can be shown.
    p.liebiaoLie = {{"LIUSHUISN", "流水号"},       {"USERNAME", "报告人"},     {"BAOGAORIQI", "报告日期"},
                    {"BIANMA", "报告单编号"},      {"FASHENGSHIJIAN", "发生时间"}, {"SHIJIANMINGCHENG", "事件名称"},
                    {"BINGRENSN", "病人ID"},       {"AAC003", "姓名"},         {"XB", "性别"},
                    {"NIANLING", "年龄"},          {"MINZU", "民族"},          {"LXDH", "联系电话"},
                    {"BEIZHUXINXI", "报告单备注"}};
    p.xingMingLie = QStringLiteral("AAC003");
    p.formTab = QStringLiteral("TabItem_BaoGaoBiao");
    p.formTabText = QStringLiteral("报告单填写");
    p.listTabText = QStringLiteral("已开报告单处理");
    p.listHeading = QStringLiteral("已填药品不良反应事件报告单查询结果:");
    p.riQi1 = QStringLiteral("报告起始日期");
    p.riQi2 = QStringLiteral("报告截至日期");
    p.shanChu = QStringLiteral("删除报告单");
    p.daKai = QStringLiteral("打开报告单 ");
    p.baoGaoQu = QStringLiteral("Rectangle_BaoGaoBiao");
    return p;
}

// The drug line a search button's tag names: 11-13 HY1-HY3, 21-23 BY1-BY3.
QString hangOfTag(int tag)
{
    // The tens digit picks the group and the units digit the line: 22 gives group 2, n 2 and so
    // BY2.
    const int group = tag / 10, n = tag % 10;
    // A tag outside the two ranges yields an empty string, which XuanZeYaoPin takes as "no such
    // line". 10 fails on n = 0, 14 on n = 4 and 31 on the group.
    if ((group != 1 && group != 2) || n < 1 || n > 3)
        return QString();
    return (group == 1 ? QStringLiteral("HY") : QStringLiteral("BY")) + QString::number(n);
}

// Captions of the six assessment grades, held as UTF-8 bytes and converted with fromUtf8. Their
// order must match pingJiaSuffix in JianLiBaoGaoQu, since the same index picks caption and object
// name.
const char *const kPingJia[] = {"肯定", "很可能", "可能", "可能无关", "待评价", "无法评价"};
} // namespace

TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TBaoGaoBiaoDanFrm(Owner, usd, peiZhi())
{
    // Run from this constructor body because virtual calls made while the base is still being
    // constructed would not reach the overrides of this class.
    JianLi();
}

// Lays the paper form out from top to bottom in one vertical layout, mostly one Hang call per
// printed line. The object names given here are the contract with the rest of the class:
// SheWenBen, WenBen and Kong are called with these same strings, so moving a widget is harmless
// while renaming it is not.
void TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::JianLiBaoGaoQu(QWidget *area)
{
    area->setFixedWidth(1100);
    auto *v = new QVBoxLayout(area);
    v->setContentsMargins(36, 24, 36, 32);
    v->setSpacing(8);
    v->addWidget(BiaoTi(QStringLiteral("药品不良反应 / 事件报告表")));
    Hang(v, {DanXuan(QStringLiteral("RadioButton_ShouCiBaoGao"), QStringLiteral("首次报告")),
             DanXuan(QStringLiteral("RadioButton_GenZongBaoGao"), QStringLiteral("跟踪报告")),
             BiaoQian(QStringLiteral("        编码")), BianJi(QStringLiteral("Edit_BianMa"), 200)});
    Hang(v, {BiaoQian(QStringLiteral("报告类型:")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoLeiXing_XinDe"), QStringLiteral("新的")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoLeiXing_YanZhong"), QStringLiteral("严重")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoLeiXing_YiBan"), QStringLiteral("一般")),
             BiaoQian(QStringLiteral("      报告单位类别:")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoDanWeiLeiBie_YiLiaoJiGou"), QStringLiteral("医疗机构")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoDanWeiLeiBie_JingYingQiYe"), QStringLiteral("经营企业")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoDanWeiLeiBie_ShengChanQiYe"), QStringLiteral("生产企业")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoDanWeiLeiBie_GeRen"), QStringLiteral("个人")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoDanWeiLeiBie_QiTa"), QStringLiteral("其他")),
             BianJi(QStringLiteral("Edit_BaoGaoDanWeiLeiBie_QiTa_WenBen"), 140)});
    v->addWidget(XianTiao());

    Hang(v, {BiaoQian(QStringLiteral("患者姓名")), BianJi(QStringLiteral("Edit_BR_XingMing"), 110),
             BiaoQian(QStringLiteral("  性别:")), DanXuan(QStringLiteral("RadioButton_BR_XingBie_Nan"), QStringLiteral("男")),
             DanXuan(QStringLiteral("RadioButton_BR_XingBie_Nv"), QStringLiteral("女")),
             BiaoQian(QStringLiteral("  出生日期")), BianJi(QStringLiteral("Edit_BR_ChuShengRiQi"), 100),
             BiaoQian(QStringLiteral("  民族")), BianJi(QStringLiteral("Edit_BR_MinZu"), 70),
             BiaoQian(QStringLiteral("  体重(Kg)")), BianJi(QStringLiteral("Edit_BR_TiZhong"), 70),
             BiaoQian(QStringLiteral("  联系方式")), BianJi(QStringLiteral("Edit_BR_LianXiFangShi"), 140)});
    {
        auto *memo = new QPlainTextEdit(BaoGaoQu);
        // The memo is created directly and not through one of the helpers that take a name, so its
        // object name has to be set by hand for it to be found later.
        memo->setObjectName(QStringLiteral("Memo_BR_YuanHuanJiBing"));
        memo->setFixedSize(360, 46);
        Hang(v, {BiaoQian(QStringLiteral("原患疾病")), memo, BiaoQian(QStringLiteral("  医院名称")),
                 BianJi(QStringLiteral("Edit_BR_YiYuanMingCheng"), 240), BiaoQian(QStringLiteral("  病历门诊号")),
                 BianJi(QStringLiteral("Edit_BR_BingLiMenZhenHao"), 140)});
    }
    // In this row and the next the radio buttons are spelled BuLangFanYing and the edits
    // BuLiangFanYing. A lookup needs the exact spelling of the widget it wants.
    Hang(v, {BiaoQian(QStringLiteral("既往药品不良反应事件")),
             DanXuan(QStringLiteral("RadioButton_BR_GeRenJiWangBuLangFanYing_You"), QStringLiteral("有")),
             BianJi(QStringLiteral("Edit_BR_GeRenJiWangBuLiangFanYing"), 300),
             DanXuan(QStringLiteral("RadioButton_BR_GeRenJiWangBuLangFanYing_Wu"), QStringLiteral("无")),
             DanXuan(QStringLiteral("RadioButton_BR_GeRenJiWangBuLangFanYing_BuXiang"), QStringLiteral("不详"))});
    Hang(v, {BiaoQian(QStringLiteral("家族药品不良反应事件")),
             DanXuan(QStringLiteral("RadioButton_BR_JiaZuJiWangBuLangFanYing_You"), QStringLiteral("有")),
             BianJi(QStringLiteral("Edit_BR_JiaZuJiWangBuLiangFanYing"), 300),
             DanXuan(QStringLiteral("RadioButton_BR_JiaZuJiWangBuLangFanYing_Wu"), QStringLiteral("无")),
             DanXuan(QStringLiteral("RadioButton_BR_JiaZuJiWangBuLangFanYing_BuXiang"), QStringLiteral("不详"))});
    Hang(v, {BiaoQian(QStringLiteral("相关重要信息")), FuXuan(QStringLiteral("CheckBox_BR_XiYanShi"), QStringLiteral("吸烟史")),
             FuXuan(QStringLiteral("CheckBox_BR_YinJiuShi"), QStringLiteral("饮酒史")),
             FuXuan(QStringLiteral("CheckBox_BR_RenShenQi"), QStringLiteral("妊娠期")),
             FuXuan(QStringLiteral("CheckBox_BR_GanBingShi"), QStringLiteral("肝病史")),
             FuXuan(QStringLiteral("CheckBox_BR_ShenBingShi"), QStringLiteral("肾病史")),
             FuXuan(QStringLiteral("CheckBox_BR_GuoMinShi"), QStringLiteral("过敏史")),
             BianJi(QStringLiteral("Edit_BR_GuoMinShi_WenBen"), 160),
             FuXuan(QStringLiteral("CheckBox_BR_BingShi_QiTa"), QStringLiteral("其他")),
             BianJi(QStringLiteral("Edit_BR_BingShi_QiTa_WenBen"), 160)});
    v->addWidget(XianTiao());

    // the drug table: six lines of eight fields, the generic name with its catalogue button
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    g->addWidget(BiaoQian(QStringLiteral("药品")), 0, 0);
    // The fields come from the shared list that also takes part in naming the edits, so captions
    // and edits stay in the same order.
    const QVector<TYaoPinZiDuan> &fields = YaoPinZiDuan();
    // Column 0 holds the group caption. Field 2 takes two columns, edit and button, which moves
    // all later fields one to the right: f = 2 starts at column 3 with span 2, f = 3 lands in
    // column 5. The edits below use the same formula and must change together with it.
    for (int f = 0; f < fields.size(); ++f)
        g->addWidget(BiaoQian(fields[f].caption), 0, 1 + f + (f > 2 ? 1 : 0), 1, f == 2 ? 2 : 1);
    const QStringList &hang = YaoPinHang();
    for (int h = 0; h < hang.size(); ++h) {
        const bool suspected = hang[h].startsWith(QLatin1String("HY"));
        // The group caption stands only beside the first line of each block of three, h = 0 and h
        // = 3. This relies on YaoPinHang listing the lines of one group together, three at a time.
        g->addWidget(BiaoQian(h % 3 == 0 ? (suspected ? QStringLiteral("怀疑药品") : QStringLiteral("并用药品")) : QString()),
                     1 + h, 0);
        for (int f = 0; f < fields.size(); ++f) {
            // The name is composed from line code and field. XuanZeYaoPin spells out the names of
            // four of these edits itself, so both ways of forming a name must agree.
            QLineEdit *e = BianJi(YaoPinBianJiKuang(hang[h], fields[f]), f == 2 ? 150 : 104);
            g->addWidget(e, 1 + h, 1 + f + (f > 2 ? 1 : 0));
            // The catalogue button belongs to the generic name, recognised by its position 2 in
            // the field list. Reordering that list would put the button and the wider edit on
            // another field.
            if (f == 2) {
                auto *b = new QPushButton(QStringLiteral("…"), BaoGaoQu);
                b->setObjectName(QStringLiteral("Button_XuanZeYaoPin_") + hang[h]);
                b->setToolTip(QStringLiteral("从药品目录中选择"));
                b->setFixedWidth(26);
                // Encodes the line for hangOfTag: 10 or 20 for the group plus 1 to 3 for the place
                // in it. The second concomitant line, h = 4, gets 20 + 1 + 1 = 22, which decodes
                // to BY2.
                b->setProperty("Tag", (suspected ? 10 : 20) + h % 3 + 1);
                // Every drug line shares this one slot, which tells the buttons apart by the Tag
                // property set above.
                connect(b, &QPushButton::clicked, this, &TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::XuanZeYaoPinClick);
                g->addWidget(b, 1 + h, 1 + f + 1);
            }
        }
    }
    auto *gh = new QHBoxLayout;
    gh->addLayout(g);
    // The stretch takes up the spare width, so the grid stays at the left with its columns close
    // together.
    gh->addStretch();
    v->addLayout(gh);
    v->addWidget(XianTiao());

    Hang(v, {BiaoQian(QStringLiteral("不良反应事件名称")), BianJi(QStringLiteral("Edit_ShiJianMingCheng"), 300),
             BiaoQian(QStringLiteral("   不良反应事件发生时间")), BianJi(QStringLiteral("Edit_FaShengShiJian"), 110)});
    v->addWidget(BiaoQian(QStringLiteral("不良反应事件过程描述(包括症状、体征、临床检验等)及处理情况等(可附页)")));
    {
        auto *memo = new QPlainTextEdit(BaoGaoQu);
        memo->setObjectName(QStringLiteral("Memo_BuLiangFanYingGuoChengJiChuLi"));
        memo->setFixedHeight(90);
        v->addWidget(memo);
    }
    Hang(v, {BiaoQian(QStringLiteral("不良反应事件结果")),
             DanXuan(QStringLiteral("RadioButton_JieGuo_QuanYu"), QStringLiteral("痊愈")),
             DanXuan(QStringLiteral("RadioButton_JieGuo_HaoZhuan"), QStringLiteral("好转")),
             DanXuan(QStringLiteral("RadioButton_JieGuo_WeiHaoZhuan"), QStringLiteral("未好转")),
             DanXuan(QStringLiteral("RadioButton_JieGuo_BuXiang"), QStringLiteral("不详")),
             DanXuan(QStringLiteral("RadioButton_JieGuo_YouHouYiZheng"), QStringLiteral("有后遗症")),
             BiaoQian(QStringLiteral("表现")), BianJi(QStringLiteral("Edit_JieGuo_HouYiZheng_WenBen"), 200)});
    Hang(v, {BiaoQian(QStringLiteral("                              ")),
             DanXuan(QStringLiteral("RadioButton_JieGuo_SiWang"), QStringLiteral("死亡")),
             BiaoQian(QStringLiteral("直接死因")), BianJi(QStringLiteral("Edit_JieGuo_ZhiJieSiYin"), 240),
             BiaoQian(QStringLiteral("死亡时间")), BianJi(QStringLiteral("Edit_JieGuo_SiWangShiJian"), 110)});
    Hang(v, {BiaoQian(QStringLiteral("停药或减量后，反应/事件是否消失或减轻？")),
             DanXuan(QStringLiteral("RadioButton_TingYaoJianLiangQingKuang_Shi"), QStringLiteral("是")),
             DanXuan(QStringLiteral("RadioButton_TingYaoJianLiangQingKuang_Fou"), QStringLiteral("否")),
             DanXuan(QStringLiteral("RadioButton_TingYaoJianLiangQingKuang_BuMing"), QStringLiteral("不明")),
             DanXuan(QStringLiteral("RadioButton_TingYaoJianLiangQingKuang_WeiTingYaoJianLiang"),
                     QStringLiteral("未停药或未减量"))});
    Hang(v, {BiaoQian(QStringLiteral("再次使用可疑药品后是否再次出现同样反应/事件？")),
             DanXuan(QStringLiteral("RadioButton_ZaiCiYongYaoFanYing_Shi"), QStringLiteral("是")),
             DanXuan(QStringLiteral("RadioButton_ZaiCiYongYaoFanYing_Fou"), QStringLiteral("否")),
             DanXuan(QStringLiteral("RadioButton_ZaiCiYongYaoFanYing_BuMing"), QStringLiteral("不明")),
             DanXuan(QStringLiteral("RadioButton_ZaiCiYongYaoFanYing_WeiZaiShiYong"), QStringLiteral("未再使用"))});
    Hang(v, {BiaoQian(QStringLiteral("对原患疾病的影响:")),
             DanXuan(QStringLiteral("RadioButton_DuiYuanHuanJiBingYingXiang_BuMingXian"), QStringLiteral("不明显")),
             DanXuan(QStringLiteral("RadioButton_DuiYuanHuanJiBingYingXiang_BingChengYanChang"), QStringLiteral("病程延长")),
             DanXuan(QStringLiteral("RadioButton_DuiYuanHuanJiBingYingXiang_BingQingJiaZhong"), QStringLiteral("病情加重")),
             DanXuan(QStringLiteral("RadioButton_DuiYuanHuanJiBingYingXiang_DaoZhiHouYiZheng"), QStringLiteral("导致后遗症")),
             DanXuan(QStringLiteral("RadioButton_DuiYuanHuanJiBingYingXiang_DaoZhiSiWang"), QStringLiteral("导致死亡"))});
    // Name endings in the same order as kPingJia; the loop below runs over a fixed six, so a grade
    // must be added in both lists and in that count.
    const QStringList pingJiaSuffix{QStringLiteral("KenDing"), QStringLiteral("HenKeNeng"), QStringLiteral("KeNeng"),
                                    QStringLiteral("KeNengWuGuan"), QStringLiteral("DaiPingJia"), QStringLiteral("WuFaPingJia")};
    // The first pass builds the row of the reporter, the second that of the reporting unit. Only
    // the name stem, the heading and the signature edit differ: who = 0 with i = 0 gives
    // RadioButton_BaoGaoRenPingJia_KenDing with the caption 肯定.
    for (int who = 0; who < 2; ++who) {
        QList<QWidget *> w{BiaoQian(who == 0 ? QStringLiteral("关联性评价  报告人评价:") : QStringLiteral("                  报告单位评价:"))};
        const QString stem = who == 0 ? QStringLiteral("RadioButton_BaoGaoRenPingJia_")
                                      : QStringLiteral("RadioButton_BaoGaoDanWeiPingJia_");
        for (int i = 0; i < 6; ++i)
            w << DanXuan(stem + pingJiaSuffix[i], QString::fromUtf8(kPingJia[i]));
        w << BiaoQian(QStringLiteral("   签名:"))
          << BianJi(who == 0 ? QStringLiteral("Edit_BaoGaoRenPingJia_QianMing") : QStringLiteral("Edit_BaoGaoDanWeiPingJia_QianMing"),
                    120);
        Hang(v, w);
    }
    v->addWidget(XianTiao());
    Hang(v, {BiaoQian(QStringLiteral("报告人信息   联系电话")), BianJi(QStringLiteral("Edit_BaoGaoRen_DianHua"), 150),
             BiaoQian(QStringLiteral("   职业:")), DanXuan(QStringLiteral("RadioButton_BaoGaoRenZhiYe_YiShi"), QStringLiteral("医师")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoRenZhiYe_YaoShi"), QStringLiteral("药师")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoRenZhiYe_HuShi"), QStringLiteral("护士")),
             DanXuan(QStringLiteral("RadioButton_BaoGaoRenZhiYe_QiTa"), QStringLiteral("其他")),
             BianJi(QStringLiteral("Edit_BaoGaoRenZhiYe_QiTa_WenBen"), 140)});
    Hang(v, {BiaoQian(QStringLiteral("                  电子邮箱")), BianJi(QStringLiteral("Edit_BaoGaoRen_DianZiYouXiang"), 240),
             BiaoQian(QStringLiteral("   签名:")), BianJi(QStringLiteral("Edit_BaoGaoRen_MingCheng"), 120)});
    Hang(v, {BiaoQian(QStringLiteral("报告单位信息   单位名称")), BianJi(QStringLiteral("Edit_BaoGaoDanWei_MingCheng"), 240),
             BiaoQian(QStringLiteral("   联系人")), BianJi(QStringLiteral("Edit_BaoGaoDanWei_LianXiRen"), 110),
             BiaoQian(QStringLiteral("   电话")), BianJi(QStringLiteral("Edit_BaoGaoDanWei_DianHua"), 130),
             BiaoQian(QStringLiteral("   报告日期")), BianJi(QStringLiteral("Edit_BaoGaoRiQi"), 110)});
    Hang(v, {BiaoQian(QStringLiteral("生产企业请填写信息来源")),
             DanXuan(QStringLiteral("RadioButton_ShengChanQiYe_XinXiLaiYuan_YiLiaoJiGou"), QStringLiteral("医疗机构")),
             DanXuan(QStringLiteral("RadioButton_ShengChanQiYe_XinXiLaiYuan_JingYingQiYe"), QStringLiteral("经营企业")),
             DanXuan(QStringLiteral("RadioButton_ShengChanQiYe_XinXiLaiYuan_GeRen"), QStringLiteral("个人")),
             DanXuan(QStringLiteral("RadioButton_ShengChanQiYe_XinXiLaiYuan_WenXianBaoDao"), QStringLiteral("文献报道")),
             DanXuan(QStringLiteral("RadioButton_ShengChanQiYe_XinXiLaiYuan_ShangShiHouYanJiu"), QStringLiteral("上市后研究")),
             DanXuan(QStringLiteral("RadioButton_ShengChanQiYe_XinXiLaiYuan_QiTa"), QStringLiteral("其他")),
             BianJi(QStringLiteral("Edit_ShengChanQiYe_XinXiLaiYuan_QiTa_WenBen"), 140)});
    Hang(v, {BiaoQian(QStringLiteral("备  注")), BianJi(QStringLiteral("Edit_BeiZhuXinXi"), 900)});

    // Each edit named here gets its content from TianXinBaoGao, taken from the patient record, the
    // clinic's name or the logged-in operator. Other prefilled edits, such as weight and
    // telephone, are deliberately absent from the list.
    ZhiDu({QStringLiteral("Edit_BR_XingMing"), QStringLiteral("Edit_BR_ChuShengRiQi"), QStringLiteral("Edit_BR_MinZu"),
           QStringLiteral("Edit_BR_YiYuanMingCheng"), QStringLiteral("Edit_BaoGaoRenPingJia_QianMing"),
           QStringLiteral("Edit_BaoGaoDanWeiPingJia_QianMing"), QStringLiteral("Edit_BaoGaoRen_MingCheng")});
}

// Prefills a report for the given patient from four sources: the patient record, the clinic's
// name, the logged-in operator and the database clock. The event name, event time and drug lines
// are not touched.
void TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::TianXinBaoGao(const TPatientData &pd)
{
    SheWenBen(QStringLiteral("Edit_BR_XingMing"), pd.aac003.asString().trimmed());
    SheXingBie(pd.xb.asString());
    const QDateTime csrq = pd.csrq.asDateTime();
    // Without a valid birth date the edit is set to empty, so the date of a patient shown before
    // cannot remain.
    SheWenBen(QStringLiteral("Edit_BR_ChuShengRiQi"), csrq.isValid() ? csrq.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    SheWenBen(QStringLiteral("Edit_BR_MinZu"), pd.MinZu.asString().trimmed());
    // Written with exactly two decimals, so 62.5 appears as 62.50.
    SheWenBen(QStringLiteral("Edit_BR_TiZhong"), QString::number(pd.TiZhong.asDouble(), 'f', 2));
    SheWenBen(QStringLiteral("Edit_BR_LianXiFangShi"), pd.lxdh.asString().trimmed());
    const QString jigou = m_query.JiGouMingCheng();
    SheWenBen(QStringLiteral("Edit_BR_YiYuanMingCheng"), jigou);
    SheWenBen(QStringLiteral("Edit_BaoGaoDanWei_MingCheng"), jigou);
    // The operator is entered as signer of both assessments, as reporter and as contact person of
    // the unit. Reopening a listed report refills only the first three through TianLieBiaoXinXi.
    for (const char *n : {"Edit_BaoGaoRenPingJia_QianMing", "Edit_BaoGaoDanWeiPingJia_QianMing", "Edit_BaoGaoRen_MingCheng",
                          "Edit_BaoGaoDanWei_LianXiRen"})
        SheWenBen(QLatin1String(n), m_pUSD.UserName);
    SheWenBen(QStringLiteral("Edit_BaoGaoRen_DianHua"), m_pUSD.UserTelNo);
    SheWenBen(QStringLiteral("Edit_BaoGaoDanWei_DianHua"), m_pUSD.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA);
    // The date comes from the database server, not from the workstation's clock, and is written
    // without separators, unlike the birth date: 21 July 2020 becomes 20200721, the form the error
    // texts ask for.
    SheWenBen(QStringLiteral("Edit_BaoGaoRiQi"),
              MyDataModule()->DBExecProc_GetDBServerDateTime().toString(QStringLiteral("yyyyMMdd")));
}

// Returns the text of the first failed check, or an empty string when the report may be stored.
// The order is patient, event time, report date, so a user with several mistakes sees them one at
// a time.
QString TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::JianCha() const
{
    // Taken once so that both dates are checked against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // Zero and negative numbers count as no patient chosen.
    if (m_state.bingren <= 0)
        return BingRenText;
    if (!TBaoGaoBianMa::RiQi(WenBen(QStringLiteral("Edit_FaShengShiJian")), now).isValid())
        return FaShengShiJianText;
    if (!TBaoGaoBianMa::RiQi(WenBen(QStringLiteral("Edit_BaoGaoRiQi")), now).isValid())
        return BaoGaoRiQiText;
    return QString();
}

// Fills in the data a listed report shows from the joined tables: patient details and author's
// name. They reflect the patient and operator rows as they were at the time of the query.
void TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::TianLieBiaoXinXi(int row)
{
    const fb::DataSet &ds = StringGrid_ChaXun.model->dataSet();
    // A null column becomes an empty text, which clears the edit and does not leave the value of
    // the report opened before.
    auto t = [&](const char *f) { return ds.value(row, QLatin1String(f)).toString().trimmed(); };
    SheWenBen(QStringLiteral("Edit_BR_XingMing"), t("AAC003"));
    SheXingBie(t("XB"));
    const QDateTime csrq = ds.value(row, QStringLiteral("CSRQ")).toDateTime();
    SheWenBen(QStringLiteral("Edit_BR_ChuShengRiQi"), csrq.isValid() ? csrq.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    SheWenBen(QStringLiteral("Edit_BR_MinZu"), t("MINZU"));
    SheWenBen(QStringLiteral("Edit_BR_LianXiFangShi"), t("LXDH"));
    // the author's name as the operator list has it now (empty once the operator is gone)
    for (const char *n : {"Edit_BaoGaoRenPingJia_QianMing", "Edit_BaoGaoDanWeiPingJia_QianMing", "Edit_BaoGaoRen_MingCheng"})
        SheWenBen(QLatin1String(n), t("USERNAME"));
}

QString TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::ShanChuQueRen(int row) const
{
    const fb::DataSet &ds = StringGrid_ChaXun.model->dataSet();
    // The three values are passed to a single arg call, which replaces all markers in one pass.
    // With chained calls a %2 or %3 inside a patient's name would be taken for a marker.
    return QStringLiteral("确认删除该报告单吗?\r\n\r\n报告日期:%1\r\n病人姓名:%2\r\n不良反应事件名称:%3")
        .arg(ds.value(row, QStringLiteral("BAOGAORIQI")).toDateTime().toString(QStringLiteral("yyyy-MM-dd")),
             ds.value(row, QStringLiteral("AAC003")).toString().trimmed(),
             ds.value(row, QStringLiteral("SHIJIANMINGCHENG")).toString().trimmed());
}

QString TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::TuPianMingZi() const
{
    // Report date and patient name are joined without a separator, as they stand in the form at
    // that moment: 20200721 and 张三 give 20200721张三.
    return WenBen(QStringLiteral("Edit_BaoGaoRiQi")) + WenBen(QStringLiteral("Edit_BR_XingMing"));
}

QPushButton *TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::XuanZeAnNiu(const QString &hang) const
{
    // Takes a line code, not a tag: HY1 leads to Button_XuanZeYaoPin_HY1, the name set when the
    // drug table is built.
    return Kong<QPushButton>(QStringLiteral("Button_XuanZeYaoPin_") + hang);
}

void TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::XuanZeYaoPinClick()
{
    // sender() is null when the slot is called directly and not through a signal, and then nothing
    // happens. Code that wants to start a search itself calls XuanZeYaoPin with a tag.
    if (auto *b = qobject_cast<QPushButton *>(sender()))
        XuanZeYaoPin(b->property("Tag").toInt());
}

// Lets the user pick a catalogue item and copies it into one drug line. All exits come before the
// first SheWenBen, so a bad tag, a cancelled dialog or a vanished item leaves the line as it was.
void TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm::XuanZeYaoPin(int tag)
{
    const QString hang = hangOfTag(tag);
    if (hang.isEmpty())
        return;
    // This is a reference to a parameter object shared across the program, so values left by an
    // earlier user are cleared first; clearing after the two settings below would lose them.
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    ps.val2 = false;     // withdrawn items are not offered
    ps.val3 = QString(); // every category
    // Any result other than 1 counts as nothing picked. On 1 the chosen item's id is read from
    // val1 of the same object.
    if (TMyDataModule::Show3MXXListBox(this, &m_pUSD, ps) != 1)
        return;
    // Only the id is taken from the dialog; the item's data is read from the catalogue again,
    // which also shows whether it still exists.
    const fb::DataSet ds = m_query.MuLuXiang(ps.val1.asInt64());
    if (ds.isEmpty()) {
        // removed from the catalogue meanwhile: the line keeps what it holds
        TzqkFunPack::MessageBox_Error(QStringLiteral("所选药品已不在目录中,请重新选择!"));
        return;
    }
    auto t = [&](const char *f) { return ds.value(0, QLatin1String(f)).toString().trimmed(); };
    // For tag 11 the prefix is Edit_HY1_, and the endings below complete it to names of edits
    // created in the drug table.
    const QString edit = QStringLiteral("Edit_") + hang + QLatin1Char('_');
    SheWenBen(edit + QStringLiteral("PiZhunWenHao"), t("PZWH"));
    // The name and JX are combined in one edit, with JX in brackets: 阿莫西林 and 胶囊 give 阿莫西林(胶囊).
    SheWenBen(edit + QStringLiteral("TongYongMingCheng"), t("MC") + QLatin1Char('(') + t("JX") + QLatin1Char(')'));
    SheWenBen(edit + QStringLiteral("ShengChanChangJia"), t("SCDWDZ"));
    SheWenBen(edit + QStringLiteral("YongFaYongLiang"), t("YPCFYF1"));
}
