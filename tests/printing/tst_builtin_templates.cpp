// The built-in print templates of a new database: one per document category, built-in,
// preferred and enabled; each is a valid template whose references all name aliases the
// category's frame binds, and each prepares into pages with one dummy row per dataset.
#include "core/UGlobalDefine.h"
#include "data/UMainDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/report/ReportEngine.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using namespace report;

namespace {

// The alias entries each category's frame binds to F_A, F_B and F_C ("FIELD=别名").
struct Bindings {
    // Each list belongs to one dataset. An empty list means the category does not bind that
    // dataset, and a template that uses it fails.
    QStringList a, b, c;
};

// Entries are parted by blanks, so neither a field name nor an alias may contain one.
QStringList entries(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// These shared pieces end in a blank because they are joined without a separator. Without it the
// last entry would fuse with the first of the next piece.
const char *const kJiGou = "JIGOUMINGCHENG=机构名称 JIGOUDIANHUA=机构电话 JIGOUDIZHI=机构地址 ";
const char *const kFuWu = "JIGOUERWEIMA_FUWU=机构咨询服务二维码图片 ";
// The aliases end in 图片, which is how fill() knows to supply an image instead of text.
const char *const kZhiFu = "JIGOUERWEIMA_WEIXINZHIFU=微信支付二维码图片 JIGOUERWEIMA_ZHIFUBAOZHIFU=支付宝支付二维码图片 "
                           "JIGOUERWEIMA_QITAZHIFU=其他支付二维码图片 ";
const char *const kBingRen = "BINGRENXINGMING=病人姓名 BINGRENXINGBIE=病人性别 BINGRENNIANLING=病人年龄 BINGRENBIANHAO=病人编号 "
                             "BINGRENDIZHI=病人地址 BINGRENDIANHUA=病人电话 BINGRENZHIYE=病人职业 ";
// Shared by 处方单, 输液单 and 中药煎药卡, which use the same aliases for these fields.
const char *const kYiZhuTou = "LinChuangZhenDuan=临床诊断 YONGYAOLEIXING=用药类型 YONGYAOYIZHU=用药医嘱 YISHENGXINGMING=医生 "
                              "KESHIMINGCHENG=科室 YiZhuRiQi=处方医嘱日期 YiZhuHao=处方医嘱号 DAYINRIQI=打印日期 ";
// The %1 stands for the ChuZhenFuZhen entry, whose alias differs between the two categories that
// use this list: 出诊复诊 in one, 初诊复诊 in the other.
const char *const kRiZhi =
    "BINGRENXINGMING=病人姓名 BINGRENXINGBIE=病人性别 BINGRENNIANLING=病人年龄 BINGRENBIANHAO=病人编号 BingRenDiZhi=病人地址 "
    "BINGRENZHIYE=病人职业 BINGRENDIANHUA=病人电话 BM1=自定码1 BM2=自定码2 YISHENGXINGMING=医生姓名 MenZhenDengJiHao=门诊登记号 "
    "FABINGSHIJIAN=发病时间 MenZhenShiJian=门诊时间 MenZhenLeiXing=门诊类型 %1 ZhiLiaoXiaoGuo=治疗效果 ZhuShu=主诉 BingShi=病史 "
    "TiGeJianCha=体格检查_望闻诊切 FuZhuJianCha=辅助检查 MenZhenZhenDuan=门诊诊断 MenZhenChuLi=门诊处理_中医治法 "
    "BianZhengFenXi=辩证分析 MenZhenYiZhu=门诊医嘱 XueYa1=收缩压 XueYa2=舒张压 TiWen=体温 XueTang=血糖 TiZhong=体重 ";
// Used alone, so it needs no closing blank. Its picture fields are spelled JIGOU_ERWEIMA_ and not
// JIGOUERWEIMA_, so kFuWu and kZhiFu cannot stand in for them.
const char *const kJieSuanA =
    "SHOUFEIDANJUHAO=本机构收费单据号 BINGRENSN=本机构人员ID XM=缴费人姓名 XB=缴费人性别 DISE_CODG=慢特病代码 "
    "DISE_NAME=慢特病名称 IPT_OTP_NO=门诊号 PSN_NO=人员编号 PSN_NAME=人员姓名 PSN_CERT_TYPE=人员证件类型 CERTNO=证件号码 "
    "GEND=性别 NATY=民族 BRDY=出生日期 PSN_TYPE=人员类别 CVLSERV_FLAG=公务员标志 MDTRT_CERT_TYPE=就诊凭证类型 "
    "MDTRT_CERT_NO=就诊凭证编号 MED_TYPE=医疗类别 PSN_SETLWAY=个人结算方式 MDTRT_ID=就诊ID CHRG_BCHNO=收费批次号 "
    "INSUTYPE=险种类型 ACCT_USED_FLAG=个人账户使用标志 SETL_TIME=结算时间 SETL_ID=结算ID MEDFEE_SUMAMT=医疗费总额 "
    "FULAMT_OWNPAY_AMT=全自费金额 OVERLMT_SELFPAY=超限价自费费用 PRESELFPAY_AMT=先行自付金额 INSCP_SCP_AMT=符合政策范围金额 "
    "ACT_PAY_DEDC=实际支付起付线 FUND_PAY_SUMAMT=基金支付总额 PSN_PART_AMT=个人负担总金额 ACCT_PAY=个人账户支出 "
    "PSN_CASH_PAY=个人现金支出 HOSP_PART_AMT=医院负担金额 BALC=个人账户余额 ACCT_MULAID_PAY=个人账户共济支付金额 "
    "MEDINS_SETL_ID=医药机构结算ID CLR_OPTINS=清算经办机构 CLR_WAY=清算方式 CLR_TYPE=清算类别 "
    "HIFDM_PAY=伤残人员医疗保障基金支出 INSUPLC_ADMDVS=参保地医保区划 EMP_NAME=单位名称 JIGOUMINGCHENG=机构名称 "
    "JIGOUDIZHI=机构地址 JIGOUDIANHUA=机构电话 JIGOU_ERWEIMA_FUWU=机构咨询服务二维码图片 "
    "JIGOU_ERWEIMA_ZHIFUBAO=支付宝支付二维码图片 JIGOU_ERWEIMA_WEIXINZHIFU=微信支付二维码图片 "
    "JIGOU_ERWEIMA_QITAZHIFU=其他支付二维码图片 DAYINSHIJIAN=单据打印时间 SHOUFEIYUANMINGCHENG=收费员名称 "
    "KAIDANYISHENGMINGCHENG=开单医生名称 chrgitm_lv_A=甲类费用小计 chrgitm_lv_B=乙类费用小计 chrgitm_lv_C=非甲乙类费用小计 "
    "HIFP_PAY=基本医疗保险统筹基金支出 POOL_PROP_SELFPAY=基本医疗保险统筹基金支付比例 CVLSERV_PAY=公务员医疗补助资金支出 "
    "HIFES_PAY=企业补充医疗保险基金支出 HIFMI_PAY=居民大病保险资金支出 HIFOB_PAY=职工大额医疗费用补助基金支出 "
    "MAF_PAY=医疗救助基金支出 OTH_PAY=其他支出 fixmedins_name=定点医药机构名称 fixmedins_code=定点医药机构编号 "
    "fixmedins_type=定点医疗服务机构类型 hosp_lv=医院等级 KeShiMingCheng=科室名称 med_chrgitm_type=费用科目分类汇总 "
    "MenZhenZhenDuanMingCheng=门诊诊断名称 MenZhenZhenDuanBianMa=门诊诊断编码 ZGMZTC_CNT=当年职工门统_累计次数 "
    "ZGMZTC_MEDFEE_SUMAMT=当年职工门统_累计医疗费 ZGMZTC_ACT_PAY_DEDC=当年职工门统_累计起付线 "
    "ZGMZTC_HIFP_PAY=当年职工门统_累计基金支付 ZGMZTC_ACCT_PAY=当年职工门统_累计个人账户支付 "
    "ZGMZTC_PSN_CASH_PAY=当年职工门统_累计个人现金支付";

// Adds no separator: "A=x" followed by "B=y" would become the single entry "A=xB=y". Every piece
// but the last must bring its own closing blank.
QString cat(std::initializer_list<const char *> parts)
{
    QString s;
    for (const char *p : parts)
        s += QString::fromUtf8(p);
    return s;
}

// The counterpart of entries() for text already assembled with cat() or arg().
QStringList split(const QString &s)
{
    return s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The expected bindings, keyed by category and built anew on each call. A template may use only
// the aliases listed here, so an alias added to a template must be added here as well. The number
// of keys is compared with the frame's category list, and a category without a key is caught in
// loadsAndPrepares, where the lookup yields empty lists.
QHash<QString, Bindings> bindings()
{
    QHash<QString, Bindings> m;
    // The only category with all three datasets. LB_3MDLB is in both F_B and F_C, and fill() gives
    // it the same text in both, so rows linked through it match.
    m["门诊收费单"] = {
        split(cat({kJiGou, kFuWu,
                   "BINGRENXINGMING=病人姓名 BINGRENXINGBIE=病人性别 BINGRENNIANLING=病人年龄 BINGRENBIANHAO=病人编号 BM1=自定码1 "
                   "BM2=自定码2 SANFANG_FUKUANFANGSSHI=第三方付款方式 SANFANG_JINE=第三方付款金额 GEREN_FUKUANFANGSHI=个人付款方式 "
                   "GEREN_JINE=个人付款金额 ZONGJINE_XIAOXIE=总金额_小写 ZONGJINE_DAXIE=总金额_大写 SHEBAOKAHAO=社保卡号 "
                   "SHOUFEIRIQI=收费日期 SHOUFEIYUANXINGMING=收费员 YISHENGXINGMING=开单医生 KESHIMINGCHENG=开单科室 "
                   "SHOUFEIDANJUHAO=收费单据号 DAYINRIQI=打印日期 YaoPinJiYaoXiaoJi=基药药品小计 "
                   "YaoPinFeiJiYaoXiaoJi=非基药药品小计 YiBaoJiaLeiXiaoJi=医保甲类小计 YiBaoYiLeiXiaoJi=医保乙类小计 "
                   "YiBaoFeiJiaYiLeiXiaoJi=医保非甲乙类小计 ",
                   kZhiFu,
                   "CARD_HYK=病人会员卡号 MINZU=病人民族 LXDZ_TXDZ=病人通讯地址 LXDH=病人联系电话 AAC002=病人身份证号"})),
        entries("LB_3MDLB=大类别名称 LB_3MDLB_XJ_K2=大类别小计"),
        entries("LB_3MDLB=大类别名称 LBMC=小类别名称 MLSN=目录ID MC=明细项目名称 GG=规格 DW=单位 SL=数量 DJ_K2=单价 "
                "XJ_K2=明细项目小计 YPSFJY=药品基药标志 YBLB=医保类别 SCDWDZ=生产单位地址 JX=剂型 YBJKBM=医保目录编码")};
    // The log fields are in F_A here, while 门诊日志登记表 binds them to F_B. A reference copied from one
    // template to the other must change its dataset.
    m["门诊登记日志"] = {split(cat({kJiGou, kFuWu}) + QString::fromUtf8(kRiZhi).arg("ChuZhenFuZhen=出诊复诊") +
                               cat({"DAYINRIQI=打印日期 ", kZhiFu, "QIANMINGTUPIAN=医生签名图片"})),
                         {}, {}};
    m["处方单"] = {split(cat({kJiGou, kFuWu, kBingRen,
                              "ALLERGYDRUG=过敏史 PASTILLNESS=既往病史 SHEBAOKAHAO=社保卡号 BM1=自定码1 BM2=自定码2 ", kYiZhuTou,
                              "ZONGJINE_DAXIE=总金额_大写 ZONGJINE_XIAOXIE=总金额_小写 YAOPINNEIRONG_SUOYOU=药品内容 "
                              "YaoPinZongJinE=药品费总额 YaoPinJiYaoXiaoJi=基药药品小计 YaoPinFeiJiYaoXiaoJi=非基药药品小计 "
                              "YiBaoJiaLeiXiaoJi=医保甲类小计 YiBaoYiLeiXiaoJi=医保乙类小计 "
                              "YiBaoFeiJiaYiLeiXiaoJi=医保非甲乙类小计 ",
                              kZhiFu, "QIANMINGTUPIAN=医生签名图片"})),
                   entries("LB_3MDLB=大类别名称 LB_3MDLB_XJ_K2=大类别小计金额"), {}};
    m["输液单"] = {split(cat({kJiGou, kBingRen, "ALLERGYDRUG=过敏史 PASTILLNESS=既往病史 SHEBAOKAHAO=社保卡号 ", kYiZhuTou,
                              "YeTiZuNeiRong=所有液体组内容 QIANMINGTUPIAN=医生签名图片"})),
                   entries("FenZuNeiRong=分组内容 FenZuShunXuHao=组顺序号 FenZuYongFa=组用法 FenZuTianShu=组使用天数"), {}};
    // The head shared by 治疗单 and 检查检验申请单. The order date and number stay outside it because their
    // aliases differ: YiZhuRiQi is 处方医嘱日期 in the first and 医嘱日期 in the second.
    const QString zhiLiaoTou = cat({kJiGou, kFuWu, kBingRen,
                                    "ALLERGYDRUG=过敏史 PASTILLNESS=既往病史 SHEBAOKAHAO=社保卡号 LinChuangZhenDuan=临床诊断 "
                                    "YISHENGXINGMING=医生 KESHIMINGCHENG=科室 "});
    m["治疗单"] = {split(zhiLiaoTou + cat({"YiZhuRiQi=处方医嘱日期 YiZhuHao=处方医嘱号 DAYINRIQI=打印日期 ZHILIAONEIRONG=治疗内容 "
                                           "ZHILIAODAN_JINE_XIAOXIE=治疗单小写金额 ZHILIAODAN_JINE_DAXIE=治疗单大写金额 ",
                                           kZhiFu, "QIANMINGTUPIAN=医生签名图片"})),
                   {}, {}};
    m["检查检验申请单"] = {split(zhiLiaoTou + cat({"YiZhuRiQi=医嘱日期 YiZhuHao=医嘱号 DAYINRIQI=打印日期 BingShiZhaiYao=病史摘要 "
                                                   "ShenQingJianChaXiangMu=申请检查项目 JianChaXiangMu_JinEDaXie=检查费大写金额 "
                                                   "JianChaXiangMu_JinEXiaoXie=检查费小写金额 ",
                                                   kZhiFu, "QIANMINGTUPIAN=医生签名图片"})),
                           {}, {}};
    m["中药煎药卡"] = {split(cat({kJiGou, kBingRen, "SHEBAOKAHAO=社保卡号 ", kYiZhuTou, "TianShu=中药天数 DaiShu=煎药袋数"})), {}, {}};
    m["进货入库单"] = {split(cat({kJiGou, "RUKUDANJUHAO=进货单据号 RUKULEIXING=进货类型 RUKUSHIJIAN=进货时间 RUKUYUAN=进货操作员 "
                                          "RUKUZONGJINE=进货总金额 GONGHUOSHANGMINGCHENG=供货商名称 DENGJISHIJIAN=登记时间"})),
                       entries("MLSN=目录ID LB_3MDLB=大类别 MC=名称 GG=规格 DW=单位 JX=剂型 RUKUSHULIANG=进货数量 DJ_JJ=进货价 "
                               "DJ_SJ=销售价 CHANPINPIHAO=批号 SHENGCHANRIQI=生产日期 YOUXIAORIQI=有效期 SCDWDZ=生产单位地址 "
                               "YBJKBM=医保目录编码"),
                       {}};
    m["出库单"] = {split(cat({kJiGou, "CHUKUDANJUHAO=出库单据号 CHUKUDANLEIXING=出库单类型 CHUKUSHIJIAN=出库时间 "
                                      "CHUKUCAOZUOYUAN=出库操作员 CHUKUZONGJINE=出库单总金额 "
                                      "CHUKUZONGJINE_DAXIE=出库单总金额_大写 KEHUSN=客户ID KEHUXINGMING=客户姓名 KEHUXINGBIE=客户性别"})),
                   entries("MLSN=目录ID LB_3MDLB=大类别 MC=名称 GG=规格 DW=单位 JJ=进价 SJ=售价 SL=数量 XIAOJIJINE=小计金额 "
                           "YPSFJY=药品是否基药 YBLB=医保类别 SCDWDZ=生产单位地址 JX=剂型 PZWH=批准文号 CHANPINPIHAO=批号 "
                           "SHENGCHANRIQI=生产日期 YOUXIAORIQI=有效日期 GUOJIA_FUMA=国家医保码 SHENGJI_FUMA=省医保码 "
                           "SHIZHOU_FUMA=市州医保码"),
                   {}};
    // The person's aliases here are the short ones, such as 姓名. A reference to 病人姓名, valid in 处方单,
    // is rejected for this category.
    m["医学证明文书"] = {split(cat({kJiGou, kFuWu,
                                    "WENSHUJILUHAO=文书编号 BINGRENSN=人员ID AAC002=身份证号码 AAC003=姓名 XB=性别 CSRQ=出生日期 "
                                    "LXDZ_TXDZ=通讯地址 LXDH=联系电话 WORKPLACE=工作单位 SHUXIEZHESN=书写者编号 "
                                    "SHUXIEZHEMINGCHENG=书写者名称 SHUXIESHIJIAN=书写时间 WENSHUBIAOTI=文书标题 BINGQING=基本病情 "
                                    "ZHENDUANJICHULI=诊断及处理建议 BEIZHUXINXI=备注信息 QIANMINGTUPIAN=医生签名图片"})),
                         {}, {}};
    m["药品养护登记表"] = {split(cat({kJiGou, "YangHuShiJian=养护时间 CauoZuoYuanMingCheng=操作员名称"})),
                           entries("MLSN=目录ID MC=名称 GG=规格 DW=单位 CUNFANGWEIZHI=存放位置 WENDU=温度 SHIDU=湿度 WAIGUAN=外观 "
                                   "BAOZHUANG=包装 CHUCUNQINGKUANG=存储情况 YANGHUJIELUN=养护结论 SCDWDZ=生产单位地址 JX=剂型"),
                           {}};
    // BEIZHUXINXI is in both datasets under different aliases: 单据备注 for the document in F_A and
    // 品目备注 for the item in F_B.
    m["库存盘点表"] = {split(cat({kJiGou, "PANDIANDANJUHAO=盘点单据号 PANDIANSHIJIAN=盘点时间 CAOZUOYUAN=盘点操作员 "
                                          "BEIZHUXINXI=单据备注"})),
                       entries("MINGXIJILUSN=流水号 DJ_JJ=进价 DJ_SJ=售价 MLSN=目录ID MC=名称 GG=规格 DW=单位 YPSFJY=药品是否基药 "
                               "YBLB=医保类别 SL_ZHANGMIAN=账面数量 SL_SHIJI=实际数量 YINGKUILEIXING=盈亏 YINGKUISHULIANG=盈亏数量 "
                               "YINGKUIYUANYIN=盈亏原因 JINJIA_YINGKUIJINE=按进价盈亏金额 SHOUJIA_YINGKUIJINE=按售价盈亏金额 "
                               "BEIZHUXINXI=品目备注 SCDWDZ=生产单位地址 JX=剂型 CHANPINPIHAO=产品批号 SHENGCHANRIQI=生产日期 "
                               "YOUXIAORIQI=有效日期 GongHuoShangMingCheng=供货商名称"),
                       {}};
    m["药材调价单"] = {split(cat({kJiGou, "TIAOJIADANJUHAO=调价单据号 TIAOJIASHIJIAN=调价时间 TIAOJIACAOZUOYUAN=调价操作员 "
                                          "BEIZHUXINXI=调价单备注"})),
                       entries("MLSN=目录ID LB_3MDLB=大类别 MC=名称 GG=规格 DW=单位 JX=剂型 SCDWDZ=生产单位地址 DJ1=调价前单价 "
                               "DJ2=调价后单价 BZXX=项目备注"),
                       {}};
    // F_A carries only the institution and its payment codes. The registration itself, including
    // the person's name, is in F_B.
    m["挂号单"] = {split(cat({kJiGou, kFuWu, kZhiFu})),
                   entries("DANJUHAO=单据号 CAOZUOSHIJIAN=操作时间 YUYUESHIJIAN=预约时间 YUYUEBEIZHU=预约备注 "
                           "YINGSHOUJINE=挂号费金额 GUAHAOFEIMINGCHENG=挂号项目 YUYUEYISHENGSN=医生编号 "
                           "YUYUEYISHENGXINGMING=医生名称 YUYUEKESHISN=科室编号 YUYUEKESHIMINGCHENG=科室名称 ZHENDUANSHI=诊断室 "
                           "BINGRENSN=人员编号 AAC003=姓名 XB=性别 BM1=自定码1 BM2=自定码2 DAYINCISHU=打印次数 "
                           "ZUIHOUDAYINSHIJIAN=最后打印时间 JIUZHENSHUNXUHAO=顺序号 JIUZHENYOUXIANJIBIE=分类 "
                           "JIUZHENSHIJIANDUAN=时间段 BH=挂号单统一号码"),
                   {}};
    // The alias 图片 alone already satisfies the ending that fill() looks for, so TuPian receives an
    // image.
    m["通用图片打印"] = {split(cat({kJiGou, "TuPian=图片 BiaoTi=标题文字 LuoKuan=落款文字"})), {}, {}};
    m["医保门诊结算单"] = {entries(kJieSuanA),
                           entries("polItemCode=政策项编码 polItemName=政策项名称 selfPayAmt=自付金额 selfPayProp=自付比例 "
                                   "fundPayAmt=基金支付金额 fundPayProp=基金支付比例 polItemPaySum=政策项支付合计"),
                           {}};
    m["医保清算申请单及总对账单"] = {
        entries("INSUTYPE=险种类型 MEDFEE_SUMAMT=医疗费总额 CLR_OPTINS=清算经办机构 CLR_WAY=清算方式 CLR_TYPE=清算类别 "
                "JIGOUMINGCHENG=机构名称 JIGOUDIZHI=机构地址 JIGOUDIANHUA=机构电话 JIGOU_ERWEIMA_FUWU=机构咨询服务二维码图片 "
                "JIGOU_ERWEIMA_ZHIFUBAO=支付宝支付二维码图片 JIGOU_ERWEIMA_WEIXINZHIFU=微信支付二维码图片 "
                "JIGOU_ERWEIMA_QITAZHIFU=其他支付二维码图片 DAYINSHIJIAN=单据打印时间 CAOZUOYUANMINGCHENG=操作员名称 "
                "fixmedins_name=定点医药机构名称 fixmedins_code=定点医药机构编号 fixmedins_type=定点医疗服务机构类型 "
                "hosp_lv=医院等级 CLR_YM=清算年月 CLR_CNT=清算人次 fund_appy_sum=基金支付总额 cash_payamt=个人现金支出 "
                "acct_pay=个人账户支出 begndate=开始日期 enddate=结束日期 clr_appy_evt_id=机构清算申请事件 "
                "ZONGZHANGDANJUHAO=本地对总账单据号"),
        {}, {}};
    // F_A holds only what is common to the whole sheet, and the log fields come as rows of F_B.
    // kRiZhi ends in a blank, so the two extra entries can follow it directly.
    m["门诊日志登记表"] = {split(cat({kJiGou, kFuWu, "DAYINRIQI=打印日期 ", kZhiFu})),
                           split(QString::fromUtf8(kRiZhi).arg("ChuZhenFuZhen=初诊复诊") +
                                 "SHIFOUZHONGYI=是否中医 ICDBIANMA=诊断ICD编码"),
                           {}};
    return m;
}

// Returns the part after the first "=", so "DW=单位" gives 单位. An entry without "=" is returned
// whole, because indexOf gives -1 and mid then starts at 0.
QString captionOf(const QString &entry)
{
    return entry.mid(entry.indexOf('=') + 1);
}

// What a clinic's sample document prints besides its field names: units, money, marks.
const char *const kSample = " 体温36.5℃ 血压120/80mmHg ¥12.50 0.5g×10片/盒 ①②③ 【急】《注意》“遵医嘱”…—·% 壹佰贰拾元整";

// One dummy row: pictures get a small image, everything else a text that names its field
// followed by the sample characters.
void fill(fb::DataSet &t, const QStringList &aliases, const QByteArray &png, int rows = 1)
{
    // Starting from an empty table drops fields and rows left from an earlier use.
    t = fb::DataSet();
    for (const QString &e : aliases) {
        fb::Field f;
        f.name = e.left(e.indexOf('='));
        // The type follows from the alias alone. A picture field whose alias does not end in 图片
        // would be filled with text.
        f.type = captionOf(e).endsWith(QStringLiteral("图片")) ? fb::FieldType::Blob : fb::FieldType::String;
        t.addField(f);
    }
    while (t.rowCount() < rows)
        t.appendRow();
    // Each text starts with its field's name so that tests can search the prepared pages for that
    // name. All rows get the same values.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < t.fieldCount(); ++c)
            t.setValue(r, c, t.field(c).type == fb::FieldType::Blob
                                 ? QVariant(png)
                                 : QVariant(t.field(c).name + QString::fromUtf8(kSample)));
}

// Every [F_x."别名"] of the template's texts and picture fields, as "F_x" -> aliases.
QHash<QString, QStringList> references(const Template &t)
{
    // Matches from the dataset name on, so [F_A."机构名称"] yields F_A and 机构名称. A dataset with
    // another name is not found by this pattern.
    static const QRegularExpression ref(QStringLiteral("(F_[ABC])\\.\"([^\"\\]]+)\""));
    QHash<QString, QStringList> out;
    for (const Band &b : t.bands)
        for (const ReportObject &o : b.objects) {
            // A picture object keeps its reference in the field property, other objects keep
            // theirs in the text.
            auto it = ref.globalMatch(o.kind == ObjectKind::Picture ? o.field : o.text);
            while (it.hasNext()) {
                const auto m = it.next();
                out[m.captured(1)] << m.captured(2);
            }
        }
    return out;
}

// The characters of the prepared pages that leave no ink when drawn alone, each in the font
// and size of the text it is part of, through the drawing the printer and the PDF use.
QString blankCharacters(const PreparedReport &r)
{
    // Keyed by character together with font family, size and boldness, so each combination is
    // drawn once however often it is printed. Whitespace is left out because it never leaves ink,
    // and surrogates because half a pair is no character by itself.
    QHash<QPair<QChar, QString>, FontSpec> drawn;
    for (const PreparedPage &p : r.pages)
        for (const PreparedItem &i : p.items)
            for (const QString &line : i.lines)
                for (const QChar c : line)
                    if (!c.isSpace() && !c.isSurrogate())
                        drawn.insert({c, i.font.family + QString::number(i.font.size) + (i.font.bold ? "b" : "")}, i.font);
    QString blank;
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
        // The character stands alone on a small page, so any dark pixel found must come from it.
        PreparedPage page;
        page.width = page.height = 20;
        PreparedItem item;
        item.rect = QRectF(2, 2, 16, 16);
        item.lines = QStringList{QString(it.key().first)};
        item.font = it.value();
        item.lineHeight = 10;
        page.items << item;
        const QImage img = pageImage(page, 300);
        bool ink = false;
        // Gray runs from 0 for black to 255 for white. A pixel of 100 counts as ink and one of 200
        // does not, so faint smoothing at an edge is not enough. Both loops stop at the first dark
        // pixel.
        for (int y = 0; y < img.height() && !ink; ++y)
            for (int x = 0; x < img.width() && !ink; ++x)
                ink = qGray(img.pixel(x, y)) < 160;
        // A character blank in several fonts or sizes is reported only once.
        if (!ink && !blank.contains(it.key().first))
            blank += it.key().first;
    }
    return blank;
}

} // namespace

// Each test function and each data row works on its own new database, so the templates examined
// are those the database is created with. The first test checks that the set is complete, the
// second checks each template thoroughly, and the third checks long documents.
class TestBuiltInTemplates : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db so that it is destroyed first and never outlives the database it is
    // connected to.
    std::unique_ptr<TMyDataModule> dm;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // The template selection at the end of loadsAndPrepares goes through MyDataModule(), so
        // the connected module has to be registered globally.
        SetMyDataModule(dm.get());
    }
    void cleanup()
    {
        // The reverse of init(): the global pointer is cleared before its module is destroyed, and
        // the module goes before the database it is connected to.
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    // A category with two built-in templates shows up as a count above 1, and one with none is
    // missing from the compared list.
    void everyCategoryHasOneBuiltIn()
    {
        const fb::DataSet rows = dm->Query(QStringLiteral(
            "SELECT MUBANFENLEI, COUNT(*) FROM G_AC02 WHERE SHIFOUNEIZHI GROUP BY MUBANFENLEI"));
        QStringList categories;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QCOMPARE(rows.value(r, 1).toLongLong(), 1LL);
            categories << rows.value(r, 0).toString();
        }
        QStringList expected = TFrame_PRN::DaYinLeiBieLieBiao();
        // The query promises no order and the frame lists the categories in its own, so both are
        // sorted before comparing.
        categories.sort();
        expected.sort();
        QCOMPARE(categories, expected);
        // Only the number is compared here. A wrongly spelled key is found by loadsAndPrepares,
        // which looks up each category by name.
        QCOMPARE(bindings().size(), expected.size());
    }

    // The rows come from the frame's own list, so a new category is tested without any change
    // here.
    void loadsAndPrepares_data()
    {
        QTest::addColumn<QString>("category");
        for (const QString &c : TFrame_PRN::DaYinLeiBieLieBiao())
            QTest::newRow(c.toUtf8().constData()) << c;
    }
    // Follows one template from its stored row to the print choice: its flags, its validity, its
    // references against the bindings, a trial preparation with dummy data, the ink of every
    // character, and finally the automatic selection.
    void loadsAndPrepares()
    {
        QFETCH(QString, category);
        const fb::DataSet rows = dm->Query(
            QStringLiteral("SELECT MUBANNEIRONG, MUBANMINGCHENG, SHIFOUSHOUXUAN, ISLOCKED, KAIFABAO, ZHIDINGDAYINJI "
                           "FROM G_AC02 WHERE MUBANFENLEI = :FENLEI AND SHIFOUNEIZHI"),
            {{"FENLEI", category}});
        // Every check below reads row 0, so the row must exist and be the only one.
        QCOMPARE(rows.rowCount(), 1);
        QVERIFY(!rows.value(0, "MUBANMINGCHENG").toString().trimmed().isEmpty());
        QVERIFY(rows.value(0, "SHIFOUSHOUXUAN").toBool());
        QVERIFY(!rows.value(0, "ISLOCKED").toBool());
        QCOMPARE(rows.value(0, "KAIFABAO").toInt(), 1);
        QCOMPARE(rows.value(0, "ZHIDINGDAYINJI").toString().trimmed(), QString());
        const QByteArray bytes = rows.value(0, "MUBANNEIRONG").toByteArray();
        QString error;
        // Checked before loading, so that an invalid template fails with the reason in the
        // message.
        QVERIFY2(checkTemplate(bytes, &error), qPrintable(error));
        const Template t = loadTemplate(bytes);

        // only aliases the category's frame binds, only datasets it binds
        const Bindings bound = bindings().value(category);
        QVERIFY2(!bound.a.isEmpty(), "no bindings listed for the category");
        // Index 0, 1 and 2 mean F_A, F_B and F_C in both arrays and in the tables and datasets
        // below. The order must stay the same in all of them.
        const QStringList *lists[3] = {&bound.a, &bound.b, &bound.c};
        const char *names[3] = {"F_A", "F_B", "F_C"};
        const auto refs = references(t);
        // Without this, a template with no references at all would pass the alias check
        // unexamined.
        QVERIFY(!refs.isEmpty());
        // A dataset the template never mentions gives an empty list and passes. One that is
        // mentioned but not bound has no captions, so its first alias fails.
        for (int i = 0; i < 3; ++i) {
            QStringList captions;
            for (const QString &e : *lists[i])
                captions << captionOf(e);
            for (const QString &alias : refs.value(names[i]))
                QVERIFY2(captions.contains(alias), qPrintable(QStringLiteral("%1.\"%2\"").arg(names[i], alias)));
        }
        // A data band needs a bound dataset even if no object in it refers to a field. A band on
        // F_B in 治疗单 fails, for example, because that list is empty. Any name other than F_B or
        // F_C is checked as F_A.
        for (const Band &b : t.bands)
            if (b.type == BandType::MasterData || b.type == BandType::DetailData)
                QVERIFY2(!lists[b.dataset == "F_B" ? 1 : b.dataset == "F_C" ? 2 : 0]->isEmpty(), qPrintable(b.dataset));

        // one dummy row per bound dataset prepares into pages that answer every reference
        QByteArray png;
        {
            // A new QImage holds undefined pixels, so it is filled before being saved. The inner
            // block ends the buffer's use of png before the bytes are handed on.
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::black);
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "PNG");
        }
        // The datasets below only point at these tables, so the tables must live until prepare()
        // has finished.
        fb::DataSet tables[3];
        ReportDataset ds[3];
        for (int i = 0; i < 3; ++i) {
            ds[i].name = QString::fromLatin1(names[i]);
            // An unbound dataset keeps its name but is given no table.
            if (lists[i]->isEmpty())
                continue;
            fill(tables[i], *lists[i], png);
            ds[i].table = &tables[i];
            ds[i].aliases = *lists[i];
        }
        // The fixed moment keeps printed dates and times independent of the clock.
        const PreparedReport prepared = prepare(t, ds, QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
        QVERIFY(!prepared.pages.isEmpty());
        QVERIFY2(prepared.warnings.isEmpty(), qPrintable(prepared.warnings.join(", ")));
        const QString described = prepared.describe();
        // An opening "[F_" left in the output would be a reference that was printed instead of
        // replaced by its value.
        QVERIFY(!described.contains(QStringLiteral("[F_")));
        QVERIFY(!described.contains(QStringLiteral("[PAGE#]")));
        // the institution's name shows wherever a template refers to it
        if (refs.value("F_A").contains(QStringLiteral("机构名称")))
            QVERIFY(described.contains(QStringLiteral("JIGOUMINGCHENG")));
        // every character printed leaves ink: a font with empty glyphs prints blanks
        for (const Band &b : t.bands)
            for (const ReportObject &o : b.objects)
                if (o.kind == ObjectKind::Text)
                    QCOMPARE(QFontInfo(layoutFont(o.font)).family(), o.font.family);
        // Comparing with an empty string, rather than testing for emptiness, makes a failure show
        // the blank characters.
        QCOMPARE(blankCharacters(prepared), QString());

        // the preferred rule takes it without asking
        bool dialog = false;
        // Rejects any dialog that appears, so that an unexpected one cannot block the run waiting
        // for an answer. The flag then turns its appearance into a failure.
        testsupport::DialogAnswer<QDialog> anyDialog(
            [&](QDialog *d) {
                dialog = true;
                d->reject();
            },
            testsupport::DialogExpected::Maybe);
        QByteArray ms;
        TzqkParam param;
        QCOMPARE(MyDataModule()->ShowDaYinMuBanXuanZeFrm(nullptr, category, ms, true, param), 1);
        QVERIFY(!dialog);
        // The bytes handed to the caller must be exactly those stored, with no loading and saving
        // in between that changes them.
        QCOMPARE(ms, bytes);
        QCOMPARE(param.val1.asString(), QString());
    }

    // A document of many lines repeats its header (number, patient) on every page.
    void documentHeaderOnEveryPage_data()
    {
        // The charge bill has two rows because both its number and its patient must repeat. The
        // named field must belong to F_A: no F_B or F_C field of these categories bears such a
        // name, so a detail row cannot satisfy the search by accident.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("field"); // an F_A field of the header
        QTest::newRow("charge bill") << "门诊收费单" << "SHOUFEIDANJUHAO";
        QTest::newRow("charge bill patient") << "门诊收费单" << "BINGRENXINGMING";
        QTest::newRow("prescription") << "处方单" << "BINGRENXINGMING";
        QTest::newRow("infusion sheet") << "输液单" << "YiZhuHao";
        QTest::newRow("stock issue") << "出库单" << "CHUKUDANJUHAO";
        QTest::newRow("stock receipt") << "进货入库单" << "RUKUDANJUHAO";
        QTest::newRow("stock-take") << "库存盘点表" << "PANDIANDANJUHAO";
        QTest::newRow("price change") << "药材调价单" << "TIAOJIADANJUHAO";
    }
    // Prepares each document with enough rows to spill over and then looks for the header field on
    // every page.
    void documentHeaderOnEveryPage()
    {
        QFETCH(QString, category);
        QFETCH(QString, field);
        const fb::DataSet rows = dm->Query(
            QStringLiteral("SELECT MUBANNEIRONG FROM G_AC02 WHERE MUBANFENLEI = :FENLEI AND SHIFOUNEIZHI"),
            {{"FENLEI", category}});
        QCOMPARE(rows.rowCount(), 1);
        const Template t = loadTemplate(rows.value(0, 0).toByteArray());
        const Bindings bound = bindings().value(category);
        const QStringList *lists[3] = {&bound.a, &bound.b, &bound.c};
        fb::DataSet tables[3];
        ReportDataset ds[3];
        for (int i = 0; i < 3; ++i) {
            // 'A' + i gives F_A, F_B and F_C, in the same order as the lists.
            ds[i].name = QStringLiteral("F_%1").arg(QChar('A' + i));
            if (lists[i]->isEmpty())
                continue;
            // F_A describes the document and gets one row, while the detail datasets get 120 to
            // force a page break. Pictures stay empty because only text is searched.
            fill(tables[i], *lists[i], QByteArray(), i == 0 ? 1 : 120);
            ds[i].table = &tables[i];
            ds[i].aliases = *lists[i];
        }
        const PreparedReport r = prepare(t, ds, QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
        // With a single page the loop below would prove nothing about repetition.
        QVERIFY2(r.pages.size() >= 2, qPrintable(QString::number(r.pages.size())));
        for (int p = 0; p < r.pages.size(); ++p) {
            bool shown = false;
            // The lines are joined without a separator because a narrow object may wrap in the
            // middle of the name: "BINGRENXING" and "MING" become searchable again as one word.
            for (const PreparedItem &i : r.pages[p].items)
                shown = shown || i.lines.join(QString()).contains(field);
            QVERIFY2(shown, qPrintable(QStringLiteral("page %1 of %2").arg(p + 1).arg(r.pages.size())));
        }
    }
};

// Fonts, images and the dialog check need a full application, unlike tests that run without a GUI.
QTEST_MAIN(TestBuiltInTemplates)
#include "tst_builtin_templates.moc"
