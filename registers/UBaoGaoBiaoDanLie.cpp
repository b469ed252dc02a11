/*
 * Holds the column tables of two report forms as data: one for the infectious disease card and one
 * for the adverse drug reaction report. Small helper functions turn each table line into a
 * TBaoGaoLie that ties a database column to its kind and to the control or radio buttons that show
 * it. The repeated parts, diseases and drug rows, come from lists of their own and are expanded
 * into columns by loops. Each table is built once, on the first call, and handed out by const
 * reference after that. The control names must match the object names on the form letter for
 * letter, because the form finds its controls by name.
 */
#include "UBaoGaoBiaoDanLie.h"

#include <QHash>

namespace {
using K = TBaoGaoLieZhongLei;

// A column with no control on the form: the record key, the author or the patient. The form window
// keeps these values in its own state and hands them over at save, which is why control, buttons
// and width stay empty.
TBaoGaoLie state(const char *column, K kind)
{
    return {QString::fromLatin1(column), kind, QString(), {}, 0};
}
// A single-line text column. The last member carries the width given in the table, such as 50 or
// 200; the helpers for other kinds fill it with a fixed number.
TBaoGaoLie text(const char *column, const char *control, int width)
{
    return {QString::fromLatin1(column), K::WenBen, QString::fromLatin1(control), {}, width};
}
// Has the same kind as text() and differs only in its width of 0, so code that looks at the kind
// alone treats both alike.
TBaoGaoLie memo(const char *column, const char *control)
{
    return {QString::fromLatin1(column), K::WenBen, QString::fromLatin1(control), {}, 0};
}
// The flag picks one of two kinds and changes nothing else. The dates of death, SIWANGRIQI and
// JIEGUO_SIWANGSIJIAN, pass false, while the other dates pass true.
TBaoGaoLie date(const char *column, const char *control, bool mandatory)
{
    return {QString::fromLatin1(column), mandatory ? K::RiQiBiTian : K::RiQiKeXuan, QString::fromLatin1(control), {}, 8};
}
// One column for one check box. The disease columns have the same shape but are built directly in
// their loop, since their names are already QStrings.
TBaoGaoLie check(const char *column, const char *control)
{
    return {QString::fromLatin1(column), K::FuXuan, QString::fromLatin1(control), {}, 0};
}
// A radio group whose buttons are `first` and the others named by replacing the part after
// its last underscore with each of `suffixes`.
TBaoGaoLie radio(const char *column, const QString &first, const QStringList &suffixes)
{
    // The first button leads the list and the others follow in the order given, so the order of
    // the arguments is the order of the buttons.
    QStringList buttons{first};
    // Keeps the last underscore in the stem: "RadioButton_TianKaLeiBie_ChuCiBaoGao" gives
    // "RadioButton_TianKaLeiBie_", and the suffix "DingZhengBaoGao" then makes
    // "RadioButton_TianKaLeiBie_DingZhengBaoGao". In a name without an underscore lastIndexOf
    // returns -1, the stem is empty and the suffixes stand as whole names.
    const QString stem = first.left(first.lastIndexOf(QLatin1Char('_')) + 1);
    for (const QString &s : suffixes)
        buttons << stem + s;
    // The single control name stays empty because the button list takes its place; the window
    // reads that list to make one exclusive group per column.
    return {QString::fromLatin1(column), K::DanXuan, QString(), buttons, 0};
}
// A radio group of the named buttons.
TBaoGaoLie group(const char *column, const QStringList &buttons)
{
    // Takes the full names as they are, with nothing derived from a stem, so each of them has to
    // be written out.
    return {QString::fromLatin1(column), K::DanXuan, QString(), buttons, 0};
}
// A radio group of buttons `stem` + "1" .. `stem` + n.
TBaoGaoLie numbered(const char *column, const QString &stem, int n)
{
    QStringList buttons;
    // Counts from 1, so n = 3 with the stem "RadioButton_BR_ShiZuNianLingDanWei_" gives the names
    // ending in _1, _2 and _3. An n above the number of buttons on the form adds names that find
    // no control.
    for (int i = 1; i <= n; ++i)
        buttons << stem + QString::number(i);
    return {QString::fromLatin1(column), K::DanXuan, QString(), buttons, 0};
}
} // namespace

// The diseases of the card, each with its column, its check box name and its caption. The card's
// column table is built from this same list, so a disease added here gets its column there as
// well. The database table then needs a column of that name, and the form a check box of that
// name.
const QVector<TJiBingXiang> &ChuanRanBingJiBingXiang()
{
    // Filled once by a lambda that is called on the spot; C++ makes this first initialisation of a
    // local static safe across threads. The returned reference stays valid until the program ends.
    static const QVector<TJiBingXiang> items = [] {
        // Column first, caption second. The captions are pieces of one running text, with the
        // punctuation and brackets of their neighbours: "艾滋病 (" opens a bracket that "AIDS )
        // 、病毒性肝炎 (" closes before it opens the next. Moving, adding or removing a row therefore
        // means checking the captions on both sides of it.
        const char *const rows[][2] = {
            {"JB_A_SHUYI", "鼠疫、"},
            {"JB_A_HUOLUAN", "霍乱"},
            {"JB_B_FEIDIANXINGFEIYAN", "传染性非典型肺炎、"},
            {"JB_B_AIZIBING", "艾滋病 ("},
            {"JB_B_AIZIBING_HIV", "HIV、"},
            {"JB_B_AIZIBING_AIDS", "AIDS ) 、病毒性肝炎 ("},
            {"JB_B_BINGDUXINGGANYAN_A", "甲型、"},
            {"JB_B_BINGDUXINGGANYAN_B", "乙型、"},
            {"JB_B_BINGDUXINGGANYAN_C", "丙型、"},
            {"JB_B_BINGDUXINGGANYAN_E", "戊型、"},
            {"JB_B_BINGDUXINGGANYAN_WEIFEN", "未分型 )、"},
            {"JB_B_JISUIHUIZHIYAN", "脊髓灰质炎、"},
            {"JB_B_RENGANRAOQINLIUGAN", "人感染高致病性禽流感、"},
            {"JB_B_JIAXINGH1N1LIUGAN", "甲型H1N1禽流感、"},
            {"JB_B_MAZHEN", "麻疹、"},
            {"JB_B_LIUXINGXINGCHUXUERE", "流行性出血热、"},
            {"JB_B_KUANGQUANBING", "狂犬病、"},
            {"JB_B_YIXINGNAOYAN", "流行性乙型脑炎、"},
            {"JB_B_DENGGERETANJU", "登革热、炭疽 ("},
            {"JB_B_DENGGERETANJU_FEI", "肺炭疽、"},
            {"JB_B_DENGGERETANJU_PIFU", "皮肤炭疽、"},
            {"JB_B_DENGGERETANJU_WENFEN", "未分型 ) 、痢疾 ("},
            {"JB_B_LIJI_XIJUNXING", "细菌性、"},
            {"JB_B_LIJI_AMIBA", "阿米巴性 ) 、肺结核 ("},
            {"JB_B_FEIJIEHE_TUYANG", "涂阳、"},
            {"JB_B_FEIJIEHE_PEIYANG", "仅培阳、"},
            {"JB_B_FEIJIEHE_JUNYING", "菌阴、"},
            {"JB_B_FEIJIEHE_WEITANJIAN", "未痰检 ) 、伤寒 ("},
            {"JB_B_SHANGHAN", "伤寒、"},
            {"JB_B_FUSHANGHAN", "副伤寒 )、"},
            {"JB_B_NAOJISIUMOYAN", "流行性脑脊髓膜炎、"},
            {"JB_B_BAIRIKE", "百日咳、"},
            {"JB_B_BAIHOU", "白喉、"},
            {"JB_B_XINSHENGERPOSHANGFENG", "新生儿破伤风、"},
            {"JB_B_XINGHONGRE", "猩红热、"},
            {"JB_B_BULUSHIJUNBING", "布鲁氏菌病、"},
            {"JB_B_LINBINGMEIDU", "淋病、梅毒 ("},
            {"JB_B_LINBINGMEIDU_1", "Ⅰ期"},
            {"JB_B_LINBINGMEIDU_2", "Ⅱ期"},
            {"JB_B_LINBINGMEIDU_3", "Ⅲ期"},
            {"JB_B_LINBINGMEIDU_TAICHUAN", "胎传"},
            {"JB_B_LINBINGMEIDU_YINXING", "隐形 )、"},
            {"JB_B_GOUDUANLUOXUANTI", "钩端螺旋体、"},
            {"JB_B_XUEXICHONGBING", "血吸虫病、"},
            {"JB_B_NUEJI_JIANRINUE", "间日疟、"},
            {"JB_B_NUEJI_EXINGNUE", "恶性疟、"},
            {"JB_B_NUEJI_WEIFEN", "未分型 )"},
            {"JB_C_LIUXINGXINGGANMAO", "流行性感冒、"},
            {"JB_C_LIUXINGXINGSAIXIANYAN", "流行性腮腺炎、"},
            {"JB_C_FENGZHEN", "风疹、"},
            {"JB_C_CHUXUEXINGJIEMOYAN", "急性出血性结膜炎、"},
            {"JB_C_MAFENGBING", "麻风病、"},
            {"JB_C_BANZHENSHANGHAN", "流行性和地方性斑疹伤寒、"},
            {"JB_C_HEIREBING", "黑热病、"},
            {"JB_C_BAOCHONGBING", "包虫病、"},
            {"JB_C_SICHONGBING", "丝虫病、"},
            {"JB_C_QITAGANRANXINGFUXIE", "除霍乱、细菌性和阿米巴性痢疾、伤寒和副伤寒以外的感染性腹泻病、"},
            {"JB_C_SHOUZUKOUBING", "手足口病。"},
        };
        // four boxes of the paper card carry names spelled otherwise than their columns
        const QHash<QString, QString> spelled{
            {QStringLiteral("JB_B_AIZIBING"), QStringLiteral("CheckBox_JB_B_AiZiBing")},
            {QStringLiteral("JB_B_AIZIBING_HIV"), QStringLiteral("CheckBox_JB_B_AiZiBing_HIV")},
            {QStringLiteral("JB_B_AIZIBING_AIDS"), QStringLiteral("CheckBox_JB_B_AiZiBing_AIDS")},
            {QStringLiteral("JB_B_BINGDUXINGGANYAN_WEIFEN"), QStringLiteral("CheckBox_JB_B_BINGDUXINGGANYAN_WeiFen")},
        };
        QVector<TJiBingXiang> v;
        for (const auto &r : rows) {
            // The column names are plain ASCII, so Latin-1 is enough for them, while the captions
            // are Chinese and have to be read as UTF-8. Reading a caption as Latin-1 would garble
            // it.
            const QString column = QString::fromLatin1(r[0]);
            // Uses the special spelling if there is one and otherwise puts "CheckBox_" before the
            // column: JB_A_SHUYI gives CheckBox_JB_A_SHUYI, but JB_B_AIZIBING gives
            // CheckBox_JB_B_AiZiBing. The lookup by name is case-sensitive, so leaving out an
            // exception would leave that box unconnected.
            v.push_back({column, spelled.value(column, QStringLiteral("CheckBox_") + column), QString::fromUtf8(r[1])});
        }
        return v;
    }();
    return items;
}

// The columns of the infectious disease card, in three runs: the card and patient data, one check
// box column per disease, and the closing text fields.
const TBaoGaoLieBiao &ChuanRanBingBaoGaoKaLie()
{
    static const TBaoGaoLieBiao lie = [] {
        // The three key columns come first and travel outside the field values: the window puts
        // LIUSHUISN, R_GUID and R_LASTMODIFYTIME into the save record itself. USERSN and BINGRENSN
        // have kinds of their own, for the author and patient the window passes in. Column and
        // control names are independent of each other, as LIANXIDIANHUA with
        // Edit_DanWeiLianXiDianHua shows, so renaming one side does not carry over to the other.
        TBaoGaoLieBiao v{
            state("LIUSHUISN", K::GuanJian),
            state("R_GUID", K::GuanJian),
            state("R_LASTMODIFYTIME", K::GuanJian),
            state("USERSN", K::ZuoZhe),
            date("TIANKARIQI", "Edit_TIANKARIQI", true),
            text("KAPIANBIANHAO", "Edit_KaPianBianHao", 50),
            radio("BAOKALEIBIE", QStringLiteral("RadioButton_TianKaLeiBie_ChuCiBaoGao"), {QStringLiteral("DingZhengBaoGao")}),
            state("BINGRENSN", K::BingRen),
            text("BINGRENXINGMING", "Edit_BR_XingMing", 50),
            text("BINGRENXINGMING_JIAZHANG", "Edit_BR_XingMing_JiaZhang", 50),
            text("BINGRENSHIZUNIANLING", "Edit_BR_ShiZuNianLing", 2),
            numbered("BINGRENSHIZUNIANLING_DANWEI", QStringLiteral("RadioButton_BR_ShiZuNianLingDanWei_"), 3),
            numbered("BINGRENSHUYU", QStringLiteral("RadioButton_BingRenShuYu_"), 6),
            text("DZ_SHENG", "Edit_DZ_Sheng", 50),
            text("DZ_SHI", "Edit_DZ_Shi", 50),
            text("DZ_XIAN", "Edit_DZ_Xian", 50),
            text("DZ_XIANGZHEN", "Edit_DZ_XiangZhen", 50),
            text("DZ_MENPAIHAO", "Edit_DZ_MenPaiHao", 100),
            numbered("HUANZHEZHIYE", QStringLiteral("RadioButton_HuanZheZhiYe_"), 18),
            text("HUANZHEZHIYE_QITA", "Edit_HuanZheZhiYe_QiTa", 50),
            numbered("BINGLIFENLEI", QStringLiteral("RadioButton_BingLiFenLei_"), 5),
            numbered("BINGLIFENLEI_JIMANXING", QStringLiteral("RadioButton_BingLiFenLei_JIMANXING_"), 2),
            date("FABINGRIQI", "Edit_FaBingRiQi", true),
            date("ZHENDUANRIQI", "Edit_ZhenDuanRiQi", true),
            date("SIWANGRIQI", "Edit_SiWangRiQi", false),
        };
        // Adds a check box column per disease in list order, with the control name already worked
        // out there, including the special spellings.
        for (const TJiBingXiang &j : ChuanRanBingJiBingXiang())
            v.push_back({j.column, K::FuXuan, j.control, {}, 0});
        // Appended after the loop so that the disease columns sit between the patient data and
        // these fields.
        v << text("JB_QITACHUANRANBING", "Edit_JB_QITACHUANRANBING", 200)
          << text("DINGZHENGBINGMING", "Edit_DINGZHENGBINGMING", 100)
          << text("TUIKAYUANYIN", "Edit_TUIKAYUANYIN", 200) << text("BAOGAODANWEI", "Edit_BAOGAODANWEI", 100)
          << text("LIANXIDIANHUA", "Edit_DanWeiLianXiDianHua", 50) << text("BEIZHUXINXI", "Edit_BEIZHUXINXI", 200);
        return v;
    }();
    return lie;
}

// Prefixes of the six drug rows on the form. They go into both the column names and the edit
// names, so changing one here renames eight columns and eight edits at once.
const QStringList &YaoPinHang()
{
    static const QStringList h{QStringLiteral("HY1"), QStringLiteral("HY2"), QStringLiteral("HY3"),
                               QStringLiteral("BY1"), QStringLiteral("BY2"), QStringLiteral("BY3")};
    return h;
}

// What is asked about each drug: the column part, the edit part and the Chinese caption. The first
// two are the same word in different case, PIZHUNWENHAO and PiZhunWenHao, and can't be swapped,
// since controls are found by their exact spelling.
const QVector<TYaoPinZiDuan> &YaoPinZiDuan()
{
    static const QVector<TYaoPinZiDuan> f{
        {QStringLiteral("PIZHUNWENHAO"), QStringLiteral("PiZhunWenHao"), QStringLiteral("批准文号")},
        {QStringLiteral("SHANGPINMINGCHENG"), QStringLiteral("ShangPinMingCheng"), QStringLiteral("商品名称")},
        {QStringLiteral("TONGYONGMINGCHENG"), QStringLiteral("TongYongMingCheng"), QStringLiteral("通用名称(含剂型)")},
        {QStringLiteral("SHENGCHANCHANGJIA"), QStringLiteral("ShengChanChangJia"), QStringLiteral("生产厂家")},
        {QStringLiteral("SHENGCHANPIHAO"), QStringLiteral("ShengChanPiHao"), QStringLiteral("生产批号")},
        {QStringLiteral("YONGFAYONGLIANG"), QStringLiteral("YongFaYongLiang"), QStringLiteral("用法用量")},
        {QStringLiteral("YONGYAOQIZHISHIJIAN"), QStringLiteral("YongYaoQiZhiShiJian"), QStringLiteral("用药起止时间")},
        {QStringLiteral("YONGYAOYUANYIN"), QStringLiteral("YongYaoYuanYin"), QStringLiteral("用药原因")},
    };
    return f;
}

// The one place that forms the name of a drug edit: row HY1 with PiZhunWenHao gives
// "Edit_HY1_PiZhunWenHao". The column table takes its names from here, so a form that names its
// edits through the same function can't drift away from it.
QString YaoPinBianJiKuang(const QString &hang, const TYaoPinZiDuan &f)
{
    return QStringLiteral("Edit_") + hang + QLatin1Char('_') + f.edit;
}

// The columns of the adverse drug reaction report: the report and patient data, then the drug grid
// from YaoPinHang and YaoPinZiDuan, then the event, its outcome, the assessments and the reporter.
const TBaoGaoLieBiao &YaoPinBuLiangFanYingLie()
{
    static const TBaoGaoLieBiao lie = [] {
        // Shared by the reporter's and the institution's assessment. Together with the KenDing
        // button named first in each call, both groups get six buttons with the same endings in
        // the same order.
        const QStringList pingJia{QStringLiteral("HenKeNeng"), QStringLiteral("KeNeng"), QStringLiteral("KeNengWuGuan"),
                                  QStringLiteral("DaiPingJia"), QStringLiteral("WuFaPingJia")};
        // BR_TIZHONG is written out as a plain initialiser because its kind, TiZhong, has no
        // helper. An answer with free text takes two columns: BAOGAODANWEILEIBIE holds the radio
        // choice and BAOGAODANWEILEIBIE_QITA_WENBEN the text beside it. Nothing in this table ties
        // the two together.
        TBaoGaoLieBiao v{
            state("LIUSHUISN", K::GuanJian),
            state("R_GUID", K::GuanJian),
            state("R_LASTMODIFYTIME", K::GuanJian),
            state("USERSN", K::ZuoZhe),
            text("BIANMA", "Edit_BianMa", 50),
            group("SHOUCIHUOGENZONGBAOGAO",
                  {QStringLiteral("RadioButton_ShouCiBaoGao"), QStringLiteral("RadioButton_GenZongBaoGao")}),
            radio("BAOGAOLEIXING", QStringLiteral("RadioButton_BaoGaoLeiXing_XinDe"),
                  {QStringLiteral("YanZhong"), QStringLiteral("YiBan")}),
            radio("BAOGAODANWEILEIBIE", QStringLiteral("RadioButton_BaoGaoDanWeiLeiBie_YiLiaoJiGou"),
                  {QStringLiteral("JingYingQiYe"), QStringLiteral("ShengChanQiYe"), QStringLiteral("GeRen"),
                   QStringLiteral("QiTa")}),
            text("BAOGAODANWEILEIBIE_QITA_WENBEN", "Edit_BaoGaoDanWeiLeiBie_QiTa_WenBen", 50),
            state("BINGRENSN", K::BingRen),
            {QStringLiteral("BR_TIZHONG"), K::TiZhong, QStringLiteral("Edit_BR_TiZhong"), {}, 10},
            memo("BR_YUANHUANJIBING", "Memo_BR_YuanHuanJiBing"),
            text("BR_YIYUANMINGCHENG", "Edit_BR_YiYuanMingCheng", 100),
            text("BR_BINGLIMENZHENHAO", "Edit_BR_BingLiMenZhenHao", 50),
            radio("BR_GERENJIWANG_BLFY", QStringLiteral("RadioButton_BR_GeRenJiWangBuLangFanYing_You"),
                  {QStringLiteral("Wu"), QStringLiteral("BuXiang")}),
            text("BR_GERENJIWANG_BLFY_WENBEN", "Edit_BR_GeRenJiWangBuLiangFanYing", 100),
            radio("BR_JIAZUJIWANG_BLFY", QStringLiteral("RadioButton_BR_JiaZuJiWangBuLangFanYing_You"),
                  {QStringLiteral("Wu"), QStringLiteral("BuXiang")}),
            text("BR_JIAZUJIWANG_BLFY_WENBEN", "Edit_BR_JiaZuJiWangBuLiangFanYing", 100),
            check("BR_XIYANSHI", "CheckBox_BR_XiYanShi"),
            check("BR_YINJIUSHI", "CheckBox_BR_YinJiuShi"),
            check("BR_RENSHENQI", "CheckBox_BR_RenShenQi"),
            check("BR_GANBINGSHI", "CheckBox_BR_GanBingShi"),
            check("BR_SHENBINGSHI", "CheckBox_BR_ShenBingShi"),
            check("BR_GUOMINSHI", "CheckBox_BR_GuoMinShi"),
            text("BR_GUOMINSHI_WENBEN", "Edit_BR_GuoMinShi_WenBen", 100),
            check("BR_BINGSHI_QITA", "CheckBox_BR_BingShi_QiTa"),
            text("BR_BINGSHI_QITA_WENBEN", "Edit_BR_BingShi_QiTa_WenBen", 100),
        };
        // Goes through the fields row by row, so 6 rows of 8 fields give 48 text columns, from
        // HY1_PIZHUNWENHAO to BY3_YONGYAOYUANYIN, each with width 200. A new entry in either list
        // widens the table without a change here, but the database needs the matching columns.
        for (const QString &h : YaoPinHang())
            for (const TYaoPinZiDuan &f : YaoPinZiDuan())
                v.push_back({h + QLatin1Char('_') + f.column, K::WenBen, YaoPinBianJiKuang(h, f), {}, 200});
        // The radio groups here have different sizes: JIEGUO gets QuanYu and five more, six
        // buttons in all, while TINGYAOJIANLIANGQINGKUANG gets four. The stem comes from the
        // button and not from the column, so ZAICISHIYONGQINGKUANG can use buttons that begin with
        // RadioButton_ZaiCiYongYaoFanYing_.
        v << text("SHIJIANMINGCHENG", "Edit_ShiJianMingCheng", 50) << date("FASHENGSHIJIAN", "Edit_FaShengShiJian", true)
          << memo("GUOCHENGJICHULI", "Memo_BuLiangFanYingGuoChengJiChuLi")
          << radio("JIEGUO", QStringLiteral("RadioButton_JieGuo_QuanYu"),
                   {QStringLiteral("HaoZhuan"), QStringLiteral("WeiHaoZhuan"), QStringLiteral("BuXiang"),
                    QStringLiteral("YouHouYiZheng"), QStringLiteral("SiWang")})
          << text("JIEGUO_HOUYIZHENGBIAOXIAN", "Edit_JieGuo_HouYiZheng_WenBen", 100)
          << text("JIEGUO_ZHIJIESIYIN", "Edit_JieGuo_ZhiJieSiYin", 100)
          << date("JIEGUO_SIWANGSIJIAN", "Edit_JieGuo_SiWangShiJian", false)
          << radio("TINGYAOJIANLIANGQINGKUANG", QStringLiteral("RadioButton_TingYaoJianLiangQingKuang_Shi"),
                   {QStringLiteral("Fou"), QStringLiteral("BuMing"), QStringLiteral("WeiTingYaoJianLiang")})
          << radio("ZAICISHIYONGQINGKUANG", QStringLiteral("RadioButton_ZaiCiYongYaoFanYing_Shi"),
                   {QStringLiteral("Fou"), QStringLiteral("BuMing"), QStringLiteral("WeiZaiShiYong")})
          << radio("DUIYUANJIBINGYINGXIANG", QStringLiteral("RadioButton_DuiYuanHuanJiBingYingXiang_BuMingXian"),
                   {QStringLiteral("BingChengYanChang"), QStringLiteral("BingQingJiaZhong"),
                    QStringLiteral("DaoZhiHouYiZheng"), QStringLiteral("DaoZhiSiWang")})
          << radio("BAOGAORENPINGJIA", QStringLiteral("RadioButton_BaoGaoRenPingJia_KenDing"), pingJia)
          << radio("BAOGAODANWEIPINGJIA", QStringLiteral("RadioButton_BaoGaoDanWeiPingJia_KenDing"), pingJia)
          << text("BAOGAOREN_DIANHUA", "Edit_BaoGaoRen_DianHua", 50)
          << radio("BAOGAOREN_ZHIYE", QStringLiteral("RadioButton_BaoGaoRenZhiYe_YiShi"),
                   {QStringLiteral("YaoShi"), QStringLiteral("HuShi"), QStringLiteral("QiTa")})
          << text("BAOGAOREN_ZHIYE_QITA", "Edit_BaoGaoRenZhiYe_QiTa_WenBen", 50)
          << text("BAOGAOREN_DIANZIYOUXIANG", "Edit_BaoGaoRen_DianZiYouXiang", 100)
          << text("BAOGAODANWEI_MINGCHENG", "Edit_BaoGaoDanWei_MingCheng", 100)
          << text("BAOGAODANWEI_LIANXIREN", "Edit_BaoGaoDanWei_LianXiRen", 50)
          << text("BAOGAODANWEI_DIANHUA", "Edit_BaoGaoDanWei_DianHua", 50)
          << date("BAOGAORIQI", "Edit_BaoGaoRiQi", true)
          << radio("SHENGCHANQIYE_XINXILAIYUAN", QStringLiteral("RadioButton_ShengChanQiYe_XinXiLaiYuan_YiLiaoJiGou"),
                   {QStringLiteral("JingYingQiYe"), QStringLiteral("GeRen"), QStringLiteral("WenXianBaoDao"),
                    QStringLiteral("ShangShiHouYanJiu"), QStringLiteral("QiTa")})
          << text("SHENGCHANQIYE_XINXILAIYUAN_QITA", "Edit_ShengChanQiYe_XinXiLaiYuan_QiTa_WenBen", 50)
          << text("BEIZHUXINXI", "Edit_BeiZhuXinXi", 200);
        return v;
    }();
    return lie;
}
