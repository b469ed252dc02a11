/*
 * Supplies the parts of the shared report form that are specific to the infectious-disease card.
 * peiZhi() gives the base class the table, the list query and the captions, and the overrides
 * build the card, prefill it, check it and word its messages. Widgets are found by object name:
 * JianLiBaoGaoQu() assigns the names, and the other methods read and set the boxes through the
 * same strings. A new card takes its patient data from TPatientData, while a listed card takes
 * them from the joined columns of the list query, so that query and TianLieBiaoXinXi() have to
 * change together.
 */
#include "UChuanRanBingBaoGaoKaFrm.h"

#include "UBaoGaoBiaoDanLie.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/URiQiFanWei.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// JianCha() returns one of these to refuse a card and an empty string to accept it, so none of
// them may ever be empty.
const QString TChuanRanBingBaoGaoKaFrm::BingRenText = QStringLiteral("必须选择一个报告的病人才能保存!");
const QString TChuanRanBingBaoGaoKaFrm::FaBingRiQiText = QStringLiteral("必须输入发病日期才能保存");
const QString TChuanRanBingBaoGaoKaFrm::ZhenDuanRiQiText = QStringLiteral("必须输入诊断日期才能保存");
const QString TChuanRanBingBaoGaoKaFrm::TianKaRiQiText = QStringLiteral("必须输入填卡日期才能保存");

namespace {
TBaoGaoBiaoDanPeiZhi peiZhi()
{
    TBaoGaoBiaoDanPeiZhi p;
    p.caption = QStringLiteral("传染病报告卡管护");
    p.table = QStringLiteral("G_CRBBGK");
    p.lie = &ChuanRanBingBaoGaoKaLie();
    // The names come from the card itself, but phone, sex, birth date, identity number and
    // workplace come from the patient's present row in G_JCXXB. The left joins keep a card listed
    // when its user or patient row is missing; those columns are then null. AAC002 and WORKPLACE
    // have no list column below but must stay selected, because TianLieBiaoXinXi() reads them.
    // Both date bounds are inclusive.
    p.liebiaoSelect = QStringLiteral(
        "SELECT A.LIUSHUISN, A.R_GUID, A.USERSN, A.KAPIANBIANHAO, A.BINGRENSN, A.TIANKARIQI, A.FABINGRIQI,"
        " A.BEIZHUXINXI, A.BINGRENXINGMING, A.BINGRENXINGMING_JIAZHANG, B.USERNAME, C.LXDH, C.XB, C.CSRQ,"
        " C.AAC002, C.WORKPLACE"
        " FROM G_CRBBGK A LEFT JOIN G_AE01_A1 B ON A.USERSN = B.USERSN"
        " LEFT JOIN G_JCXXB C ON A.BINGRENSN = C.AAC001"
        " WHERE A.TIANKARIQI >= :SQLDT1 AND A.TIANKARIQI <= :SQLDT2");
    p.liebiaoLie = {{"LIUSHUISN", "流水号"},   {"USERNAME", "报告人"},        {"TIANKARIQI", "填卡日期"},
                    {"KAPIANBIANHAO", "卡片编号"}, {"FABINGRIQI", "发病日期"},  {"BINGRENSN", "病人ID"},
                    {"BINGRENXINGMING", "姓名"}, {"BINGRENXINGMING_JIAZHANG", "家长姓名"}, {"XB", "性别"},
                    {"NIANLING", "年龄"},        {"LXDH", "联系电话"},         {"BEIZHUXINXI", "报告单备注"}};
    p.xingMingLie = QStringLiteral("BINGRENXINGMING");
    p.formTab = QStringLiteral("TabItem_BaoGaoKa");
    p.formTabText = QStringLiteral("报告卡填写");
    p.listTabText = QStringLiteral("已开报告卡处理");
    p.listHeading = QStringLiteral("已填传染病报告卡查询结果:");
    p.riQi1 = QStringLiteral("填卡起始日期");
    p.riQi2 = QStringLiteral("填卡截至日期");
    p.shanChu = QStringLiteral("删除报告卡");
    p.daKai = QStringLiteral("打开报告卡");
    p.baoGaoQu = QStringLiteral("Rectangle_BaoGaoKa");
    return p;
}
} // namespace

TChuanRanBingBaoGaoKaFrm::TChuanRanBingBaoGaoKaFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TBaoGaoBiaoDanFrm(Owner, usd, peiZhi())
{
    // Called here and not left to the base constructor: while that one runs, virtual calls do not
    // yet reach the overrides of this class.
    JianLi();
}

void TChuanRanBingBaoGaoKaFrm::JianLiBaoGaoQu(QWidget *area)
{
    // With the side margins set below, 1100 - 36 - 36 = 1028 pixels remain for the rows, which
    // limits how wide the boxes of one row may be together.
    area->setFixedWidth(1100);
    auto *v = new QVBoxLayout(area);
    v->setContentsMargins(36, 24, 36, 32);
    v->setSpacing(8);
    v->addWidget(BiaoTi(QStringLiteral("中华人民共和国传染病报告卡")));
    // The object names given from here on are the keys used by TianXinBaoGao(), JianCha(),
    // TianLieBiaoXinXi() and TuPianMingZi(). They are plain strings, so the compiler does not
    // notice when a name is changed in one place only.
    Hang(v, {BiaoQian(QStringLiteral("卡片编号")), BianJi(QStringLiteral("Edit_KaPianBianHao"), 180),
             BiaoQian(QStringLiteral("      填卡类别")),
             DanXuan(QStringLiteral("RadioButton_TianKaLeiBie_ChuCiBaoGao"), QStringLiteral("1.初次报告")),
             DanXuan(QStringLiteral("RadioButton_TianKaLeiBie_DingZhengBaoGao"), QStringLiteral("2.订正报告"))});
    v->addWidget(XianTiao());

    Hang(v, {BiaoQian(QStringLiteral("姓名*")), BianJi(QStringLiteral("Edit_BR_XingMing"), 120),
             BiaoQian(QStringLiteral("（患儿家长姓名:")), BianJi(QStringLiteral("Edit_BR_XingMing_JiaZhang"), 120),
             BiaoQian(QStringLiteral(")")), BiaoQian(QStringLiteral("   身份证号")),
             BianJi(QStringLiteral("Edit_BR_ShenFenZhengHao"), 200), BiaoQian(QStringLiteral("   性别: ")),
             DanXuan(QStringLiteral("RadioButton_BR_XingBie_Nan"), QStringLiteral("男")),
             DanXuan(QStringLiteral("RadioButton_BR_XingBie_Nv"), QStringLiteral("女"))});
    Hang(v, {BiaoQian(QStringLiteral("出生日期")), BianJi(QStringLiteral("Edit_BR_ChuShengRiQi"), 110),
             BiaoQian(QStringLiteral("（如出生日期不详，实足年龄：")), BianJi(QStringLiteral("Edit_BR_ShiZuNianLing"), 40),
             BiaoQian(QStringLiteral("年龄单位:")),
             DanXuan(QStringLiteral("RadioButton_BR_ShiZuNianLingDanWei_1"), QStringLiteral("岁")),
             DanXuan(QStringLiteral("RadioButton_BR_ShiZuNianLingDanWei_2"), QStringLiteral("月")),
             DanXuan(QStringLiteral("RadioButton_BR_ShiZuNianLingDanWei_3"), QStringLiteral("天 )"))});
    Hang(v, {BiaoQian(QStringLiteral("工作单位")), BianJi(QStringLiteral("Edit_BR_GongZuoDanWei"), 320),
             BiaoQian(QStringLiteral("   联系电话")), BianJi(QStringLiteral("Edit_BR_LianXiDianHua"), 160)});
    {
        QList<QWidget *> w{BiaoQian(QStringLiteral("病人属于"))};
        const char *const shuYu[] = {"本区县", "本市其他区县", "本省其他地市", "外省", "港澳台", "外籍"};
        // The button names count from 1 while the array counts from 0: i = 0 gives
        // RadioButton_BingRenShuYu_1 for "本区县", i = 5 gives _6 for "外籍". Reordering the texts
        // would change the meaning of each number.
        for (int i = 0; i < 6; ++i)
            w << DanXuan(QStringLiteral("RadioButton_BingRenShuYu_%1").arg(i + 1), QString::fromUtf8(shuYu[i]));
        Hang(v, w);
    }
    Hang(v, {BiaoQian(QStringLiteral("现住址(详填)*")), BianJi(QStringLiteral("Edit_DZ_Sheng"), 90),
             BiaoQian(QStringLiteral("省")), BianJi(QStringLiteral("Edit_DZ_Shi"), 90), BiaoQian(QStringLiteral("市")),
             BianJi(QStringLiteral("Edit_DZ_Xian"), 90), BiaoQian(QStringLiteral("县(区)")),
             BianJi(QStringLiteral("Edit_DZ_XiangZhen"), 110), BiaoQian(QStringLiteral("乡镇(街道)")),
             BianJi(QStringLiteral("Edit_DZ_MenPaiHao"), 200), BiaoQian(QStringLiteral("门牌号"))});
    {
        v->addWidget(BiaoQian(QStringLiteral("患者职业*:")));
        const char *const zhiYe[] = {"幼托儿童", "散居儿童", "学生(大中小学)", "教师", "保育员及保姆", "餐饮食品业",
                                     "商业服务", "医务人员", "工人",           "民工", "农民",         "牧民",
                                     "渔(船)民", "干部职员", "离退人员",       "家务及待业", "其他",  "不详"};
        QList<QWidget *> w;
        // Again numbered from 1, so the 18 texts become RadioButton_HuanZheZhiYe_1 to _18.
        for (int i = 0; i < 18; ++i) {
            w << DanXuan(QStringLiteral("RadioButton_HuanZheZhiYe_%1").arg(i + 1), QString::fromUtf8(zhiYe[i]));
            // Index 16 is "其他" (button _17). Its free-text box is put in directly behind it, ahead
            // of "不详", so the list passed to PaiLie() holds 19 widgets. If an occupation is
            // inserted before "其他", this index has to move too.
            if (i == 16)
                w << BianJi(QStringLiteral("Edit_HuanZheZhiYe_QiTa"), 150);
        }
        PaiLie(v, w, 7, 140);
    }
    {
        QList<QWidget *> w{BiaoQian(QStringLiteral("病例分类*:  (1)"))};
        const char *const fenLei[] = {"疑似病例", "临床诊断病例", "实验室确诊病例", "病原携带者", "阳性检测结果(献血员)"};
        for (int i = 0; i < 5; ++i)
            w << DanXuan(QStringLiteral("RadioButton_BingLiFenLei_%1").arg(i + 1), QString::fromUtf8(fenLei[i]));
        Hang(v, w);
        Hang(v, {BiaoQian(QStringLiteral("                     (2)")),
                 DanXuan(QStringLiteral("RadioButton_BingLiFenLei_JIMANXING_1"), QStringLiteral("急性")),
                 DanXuan(QStringLiteral("RadioButton_BingLiFenLei_JIMANXING_2"), QStringLiteral("慢性(乙型肝炎、血吸虫病)"))});
    }
    Hang(v, {BiaoQian(QStringLiteral("发病日期")), BianJi(QStringLiteral("Edit_FaBingRiQi"), 110),
             BiaoQian(QStringLiteral("   诊断日期")), BianJi(QStringLiteral("Edit_ZhenDuanRiQi"), 110),
             BiaoQian(QStringLiteral("   死亡日期")), BianJi(QStringLiteral("Edit_SiWangRiQi"), 110)});
    v->addWidget(XianTiao());

    // the disease boxes run like the card's text, under their class labels
    QList<QWidget *> a, b, c;
    // The column prefix alone decides the class: JB_A_ goes to the first group, JB_B_ to the
    // second, and whatever else to the third, so an entry with a mistyped prefix turns up under
    // "丙类". Within a group the order of the list is kept. A new entry in the list gets its box
    // here without further code.
    for (const TJiBingXiang &j : ChuanRanBingJiBingXiang()) {
        QList<QWidget *> &into = j.column.startsWith(QLatin1String("JB_A_")) ? a
                                 : j.column.startsWith(QLatin1String("JB_B_")) ? b
                                                                                : c;
        // The opening label is a separate item placed just before this one box. It stays tied to
        // this entry, so the other malaria entries have to follow it in the list to read as part
        // of the bracket.
        if (j.column == QLatin1String("JB_B_NUEJI_JIANRINUE"))
            into << BiaoQian(QStringLiteral("疟疾 ("));
        into << FuXuan(j.control, j.caption);
    }
    v->addWidget(BiaoQian(QStringLiteral("甲类传染病:")));
    PaiLie(v, a, 6, 165);
    v->addWidget(BiaoQian(QStringLiteral("乙类传染病:")));
    PaiLie(v, b, 6, 165);
    v->addWidget(BiaoQian(QStringLiteral("丙类传染病:")));
    PaiLie(v, c, 6, 165);
    Hang(v, {BiaoQian(QStringLiteral("其他法定管理以及重点监测传染病：")),
             BianJi(QStringLiteral("Edit_JB_QITACHUANRANBING"), 640)});
    v->addWidget(XianTiao());
    Hang(v, {BiaoQian(QStringLiteral("订正病名:")), BianJi(QStringLiteral("Edit_DINGZHENGBINGMING"), 300),
             BiaoQian(QStringLiteral("   退卡原因:")), BianJi(QStringLiteral("Edit_TUIKAYUANYIN"), 400)});
    Hang(v, {BiaoQian(QStringLiteral("报告单位:")), BianJi(QStringLiteral("Edit_BAOGAODANWEI"), 300),
             BiaoQian(QStringLiteral("   联系电话:")), BianJi(QStringLiteral("Edit_DanWeiLianXiDianHua"), 160)});
    Hang(v, {BiaoQian(QStringLiteral("填卡医生:")), BianJi(QStringLiteral("Edit_TianKaYiSheng"), 160),
             BiaoQian(QStringLiteral("   填卡日期:")), BianJi(QStringLiteral("Edit_TIANKARIQI"), 110)});
    Hang(v, {BiaoQian(QStringLiteral("备注:")), BianJi(QStringLiteral("Edit_BEIZHUXINXI"), 900)});

    // These are the same five boxes that TianLieBiaoXinXi() fills from the joined user and patient
    // tables; their content belongs to those records and not to the card.
    ZhiDu({QStringLiteral("Edit_BR_ShenFenZhengHao"), QStringLiteral("Edit_BR_ChuShengRiQi"),
           QStringLiteral("Edit_BR_LianXiDianHua"), QStringLiteral("Edit_BR_GongZuoDanWei"),
           QStringLiteral("Edit_TianKaYiSheng")});
    // The pattern takes an empty box or one or two digits: "7" and "45" can be typed, a third
    // digit cannot. The validator is a child of the box and is deleted with it.
    if (auto *age = Kong<QLineEdit>(QStringLiteral("Edit_BR_ShiZuNianLing")))
        age->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), age));
}

// Fills a new card from the patient record, the signed-in user and the system settings. It only
// sets widgets, so the user can still correct the boxes left editable before saving.
void TChuanRanBingBaoGaoKaFrm::TianXinBaoGao(const TPatientData &pd)
{
    SheWenBen(QStringLiteral("Edit_BR_XingMing"), pd.aac003.asString().trimmed());
    SheWenBen(QStringLiteral("Edit_BR_XingMing_JiaZhang"), pd.ContactPerson.asString().trimmed());
    SheWenBen(QStringLiteral("Edit_BR_ShenFenZhengHao"), pd.aac002.asString().trimmed());
    SheXingBie(pd.xb.asString());
    // A missing birth date leaves the box empty instead of showing a made-up day; the card then
    // offers the age box and its unit buttons.
    const QDateTime csrq = pd.csrq.asDateTime();
    SheWenBen(QStringLiteral("Edit_BR_ChuShengRiQi"), csrq.isValid() ? csrq.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    SheWenBen(QStringLiteral("Edit_BR_GongZuoDanWei"), pd.WorkPlace.asString().trimmed());
    SheWenBen(QStringLiteral("Edit_BR_LianXiDianHua"), pd.lxdh.asString().trimmed());
    // Written as eight digits without dashes, unlike the birth date above. JianCha() parses this
    // box with TBaoGaoBianMa::RiQi(), so the format must remain one which that function reads.
    SheWenBen(QStringLiteral("Edit_TIANKARIQI"), TRiQiFanWei::serverToday().toString(QStringLiteral("yyyyMMdd")));
    // The doctor of a new card is the current user; for a listed card TianLieBiaoXinXi() shows the
    // name of the user stored with it.
    SheWenBen(QStringLiteral("Edit_TianKaYiSheng"), m_pUSD.UserName);
    SheWenBen(QStringLiteral("Edit_BAOGAODANWEI"), m_query.JiGouMingCheng());
    SheWenBen(QStringLiteral("Edit_DanWeiLianXiDianHua"), m_pUSD.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA);
    // The result is used without a null check, so JianLiBaoGaoQu() must have created the button
    // under exactly this name.
    Kong<QRadioButton>(QStringLiteral("RadioButton_TianKaLeiBie_ChuCiBaoGao"))->setChecked(true);
}

// The checks run in a fixed order and the first failure ends them, so the user sees one message at
// a time. The time is read once, so that all three dates are judged against the same moment.
QString TChuanRanBingBaoGaoKaFrm::JianCha() const
{
    const QDateTime now = TRiQiFanWei::serverNow();
    // Both conditions are needed: a typed name without a chosen patient leaves no positive id, and
    // a chosen patient whose name box was cleared would give a card without a name.
    if (m_state.bingren <= 0 || WenBen(QStringLiteral("Edit_BR_XingMing")).isEmpty())
        return BingRenText;
    if (!TBaoGaoBianMa::RiQi(WenBen(QStringLiteral("Edit_FaBingRiQi")), now).isValid())
        return FaBingRiQiText;
    if (!TBaoGaoBianMa::RiQi(WenBen(QStringLiteral("Edit_ZhenDuanRiQi")), now).isValid())
        return ZhenDuanRiQiText;
    if (!TBaoGaoBianMa::RiQi(WenBen(QStringLiteral("Edit_TIANKARIQI")), now).isValid())
        return TianKaRiQiText;
    return QString();
}

// Fills the boxes whose values come from the joins of the list query. The field names must match
// its columns, and row counts in the grid's data set. A null from a left join becomes an empty
// text.
void TChuanRanBingBaoGaoKaFrm::TianLieBiaoXinXi(int row)
{
    const fb::DataSet &ds = StringGrid_ChaXun.model->dataSet();
    auto t = [&](const char *f) { return ds.value(row, QLatin1String(f)).toString().trimmed(); };
    SheWenBen(QStringLiteral("Edit_BR_ShenFenZhengHao"), t("AAC002"));
    SheXingBie(t("XB"));
    const QDateTime csrq = ds.value(row, QStringLiteral("CSRQ")).toDateTime();
    SheWenBen(QStringLiteral("Edit_BR_ChuShengRiQi"), csrq.isValid() ? csrq.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    SheWenBen(QStringLiteral("Edit_BR_GongZuoDanWei"), t("WORKPLACE"));
    SheWenBen(QStringLiteral("Edit_BR_LianXiDianHua"), t("LXDH"));
    SheWenBen(QStringLiteral("Edit_TianKaYiSheng"), t("USERNAME"));
}

QString TChuanRanBingBaoGaoKaFrm::ShanChuQueRen(int row) const
{
    const fb::DataSet &ds = StringGrid_ChaXun.model->dataSet();
    // Both values go in through one arg() call, which replaces %1 and %2 in a single pass; a name
    // that itself contains "%1" is therefore left as it is.
    return QStringLiteral("确认删除该报告卡吗?\r\n\r\n填卡日期:%1\r\n病人姓名:%2")
        .arg(ds.value(row, QStringLiteral("TIANKARIQI")).toDateTime().toString(QStringLiteral("yyyy-MM-dd")),
             ds.value(row, QStringLiteral("BINGRENXINGMING")).toString().trimmed());
}

// Joins card number and name without a separator: "0012" and "X" give "0012X". If one box is empty
// the other stands alone, and if both are, the result is empty.
QString TChuanRanBingBaoGaoKaFrm::TuPianMingZi() const
{
    return WenBen(QStringLiteral("Edit_KaPianBianHao")) + WenBen(QStringLiteral("Edit_BR_XingMing"));
}
