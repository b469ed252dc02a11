// The lists of the inventory upload window: fixed statement texts, values bound.
#include "UYiBaoJinXiaoCun.h"

#include "data/UDataAccess.h"

namespace {

using L = TYiBaoJinXiaoCun::LieBiao;

// One list of the window: its statement, the columns the grid shows and the column its filter box
// searches. Keeping them in one entry means that a renamed field is changed in one place.
struct Ding {
    L id;
    // Fixed text with named placeholders. Each placeholder needs a value of the same name from
    // ChaXun, so a new condition here means a new binding there.
    const char *sql;
    // field:caption pairs, in grid order
    QList<TYiBaoJinXiaoCun::LieDingYi> columns;
    const char *filter;
};

// The table is built on the first call and kept until the program ends, so references into it, and
// the const char pointers inside, stay valid for callers.
const QList<Ding> &ding()
{
    // The statements return more than the grid shows, and the hidden fields matter. ChuKuMingXi,
    // for example, also selects RUKU_MINGXIJILUSN, RUKUDANLEIXING, YPSFCFY and the line number
    // under the name CHUKU_MINGXIJILUSN, all of which ShangChuanChuKuHang reads. Dropping a field
    // because no column uses it would make the upload read an empty value. The waiting lists also
    // test the upload flag for NULL, since NOT NULL is itself NULL in SQL and rows never flagged
    // would otherwise vanish.
    static const QList<Ding> all = {
        {L::ChuShi_1,
         "SELECT A.MLSN, A.MC, A.GG, A.DW, A.JX, A.SCDWDZ, B.GUOJIA_FUMA, A.YPSFCFY FROM G_3MMX A "
         "INNER JOIN G_3MMX_A3 B ON A.MLSN = B.MLSN WHERE (NOT A.ISLOCKED) AND (NOT A.YBJK_KUCUN_SHIFOUSHANGCHUAN "
         "OR A.YBJK_KUCUN_SHIFOUSHANGCHUAN IS NULL) AND B.YBJK_FUMA_SHIFOUSHANGCHUAN "
         "AND A.LB_3MDLB IN (:SQLXIYAO, :SQLCHENGYAO, :SQLCAOYAO, :SQLWEICAI) ORDER BY A.MC",
         {{"MLSN", "目录ID"}, {"MC", "名称"}, {"GG", "规格"}, {"DW", "单位"}, {"JX", "剂型"},
          {"SCDWDZ", "生产单位地址"}, {"GUOJIA_FUMA", "医保目录对照赋码"}},
         "MC"},
        {L::ChuShi_2,
         "SELECT B.SHANGCHUANSHIJIAN, B.INV_CNT, A.MLSN, A.MC, A.GG, A.DW, A.JX, A.SCDWDZ, B.MED_LIST_CODG, "
         "B.MINGXIJILUSN, B.FIXMEDINS_BCHNO FROM G_3MMX A INNER JOIN G_BA01_K3501 B ON A.MLSN = B.MLSN "
         "WHERE B.SHIFOUCHUSHIKUCUN AND (NOT B.SHIFOUCHEHUI) AND B.SHANGCHUANSHIJIAN >= :SQLDt1 "
         "AND B.SHANGCHUANSHIJIAN <= :SQLDt2 ORDER BY B.SHANGCHUANSHIJIAN DESC",
         {{"SHANGCHUANSHIJIAN", "上传医保时间"}, {"INV_CNT", "初始库存"}, {"MLSN", "目录ID"}, {"MC", "名称"},
          {"GG", "规格"}, {"DW", "单位"}, {"JX", "剂型"}, {"SCDWDZ", "生产单位地址"},
          {"MED_LIST_CODG", "医保目录对照赋码"}},
         "MC"},
        {L::RuKuMingXi,
         "SELECT A.RUKUDANLEIXING, A.RUKUSHIJIAN, B.MC, B.RUKUSHULIANG, B.DW, B.GG, A.RUKUDANJUHAO, B.MLSN, B.JJ, "
         "B.CHANPINPIHAO, B.SHENGCHANRIQI, B.YOUXIAORIQI, D.MINGCHENG AS GONGHUOSHANGMINGCHENG, E.SCDWDZ, E.PZWH, "
         "B.MINGXIJILUSN, E.YBJKBM, E.YPSFCFY FROM G_KC_R1 A INNER JOIN G_KC_R2 B ON A.RUKUDANJUHAO = B.RUKUDANJUHAO "
         "LEFT JOIN G_3MMX E ON B.MLSN = E.MLSN LEFT JOIN G_GONGHUOSHANG D ON A.GONGHUOSHANGSN = D.GONGHUOSHANGSN "
         "WHERE A.RUKUSHIJIAN >= :SQLDt AND (NOT B.YBJK_KUCUN_SHIFOUSHANGCHUAN OR B.YBJK_KUCUN_SHIFOUSHANGCHUAN IS NULL) "
         "AND E.YBJK_KUCUN_SHIFOUSHANGCHUAN ORDER BY A.RUKUSHIJIAN DESC, A.RUKUDANJUHAO DESC",
         {{"RUKUDANLEIXING", "入库单类型"}, {"RUKUSHIJIAN", "入库时间"}, {"MC", "名称"}, {"RUKUSHULIANG", "数量"},
          {"DW", "单位"}, {"GG", "规格"}, {"RUKUDANJUHAO", "入库单号"}, {"MLSN", "目录ID"}, {"JJ", "进价"},
          {"CHANPINPIHAO", "批号"}, {"SHENGCHANRIQI", "生产日期"}, {"YOUXIAORIQI", "有效日期"},
          {"GONGHUOSHANGMINGCHENG", "供货商名称"}, {"SCDWDZ", "生产单位地址"}, {"PZWH", "批准文号"}},
         "MC"},
        {L::RUKU_3503,
         "SELECT * FROM G_BA01_K3503 WHERE (NOT SHIFOUCHEHUI) AND SHANGCHUANSHIJIAN >= :SQLDt1 "
         "AND SHANGCHUANSHIJIAN <= :SQLDt2 ORDER BY SHANGCHUANSHIJIAN DESC",
         {{"SHANGCHUANSHIJIAN", "上传医保时间"}, {"PURC_RETN_STOIN_TIME", "入库时间"},
          {"FIXMEDINS_HILIST_NAME", "名称"}, {"PURC_RETN_CNT", "数量"}, {"FINL_TRNS_PRIC", "单价"},
          {"RUKU_DANJUHAO", "入库单号"}, {"MLSN", "目录ID"}, {"MANU_DATE", "生产日期"}, {"EXPY_END", "有效日期"},
          {"MANU_LOTNUM", "生产批号"}, {"PRODENTP_NAME", "生产单位地址"}, {"SPLER_NAME", "供货商名称"},
          {"APRVNO", "批准文号"}, {"MED_LIST_CODG", "医保目录对照赋码"}, {"MEMO", "备注信息"}},
         "FIXMEDINS_HILIST_NAME"},
        {L::RUKU_QiTa_3502,
         "SELECT * FROM G_BA01_K3502 WHERE RUKU_CHUKU_SHIFOURUKU AND (NOT SHIFOUGUANLIANDAN) AND (NOT SHIFOUCHEHUI) "
         "AND (NOT SHIFOUCHUSHIKUCUN) AND (INV_CHG_TYPE = :INV_CHG_TYPE1 OR INV_CHG_TYPE = :INV_CHG_TYPE2 "
         "OR INV_CHG_TYPE = :INV_CHG_TYPE3) AND SHANGCHUANSHIJIAN >= :SQLDt1 AND SHANGCHUANSHIJIAN <= :SQLDt2 "
         "ORDER BY SHANGCHUANSHIJIAN DESC",
         {{"SHANGCHUANSHIJIAN", "上传医保时间"}, {"INV_CHG_TIME", "入库时间"}, {"RUKU_CHUKU_LEIXING", "入库类型"},
          {"FIXMEDINS_HILIST_NAME", "名称"}, {"CNT", "数量"}, {"PRIC", "单价"}, {"MLSN", "目录ID"},
          {"RUKU_CHUKU_DANJUHAO", "入库单号"}, {"MED_LIST_CODG", "医保目录对照赋码"}, {"MEMO", "备注信息"}},
         "FIXMEDINS_HILIST_NAME"},
        {L::ChuKuMingXi,
         "SELECT A.HUAJIASHIJIAN, A.CHUKUDANLEIXING, A.CHUKUDANJUHAO, A.XM, B.MC, B.GG, B.SL, B.DW, B.MLSN, B.SJ, "
         "C.SHENGCHANRIQI, C.YOUXIAORIQI, C.CHANPINPIHAO, D.SCDWDZ, D.JX, D.BAIFANGWEIZHI, "
         "F.MINGCHENG AS GONGHUOSHANGMINGCHENG, H.USERNAME AS YISHENGXINGMING, G.YBJK_SETL_ID, G.YBJK_PSN_NAME, "
         "G.YBJK_PSN_NO, G.YBJK_CERTNO, B.MINGXIJILUSN, B.MINGXIJILUSN AS CHUKU_MINGXIJILUSN, B.JJ, "
         "B.RUKU_MINGXIJILUSN, C.YBJK_KUCUN_FIXMEDINS_BCHNO AS RUKU_FIXMEDINS_BCHNO, E.RUKUDANLEIXING, "
         "A.SHOUFEIDANJUHAO, D.YBJKBM, D.YPSFCFY, H.IDNO AS YISHENGSHENFENZHENGHAO, H.YAOSHIZHENGJIANHAO, "
         "G.YBJK_MDTRT_ID, G.YBJK_PSN_CERT_TYPE "
         "FROM G_KC_C1 A INNER JOIN G_KC_C2 B ON A.CHUKUDANJUHAO = B.CHUKUDANJUHAO "
         "LEFT JOIN G_KC_R2 C ON B.RUKU_MINGXIJILUSN = C.MINGXIJILUSN LEFT JOIN G_3MMX D ON B.MLSN = D.MLSN "
         "LEFT JOIN G_KC_R1 E ON C.RUKUDANJUHAO = E.RUKUDANJUHAO "
         "LEFT JOIN G_GONGHUOSHANG F ON E.GONGHUOSHANGSN = F.GONGHUOSHANGSN "
         "LEFT JOIN G_AE23_A1 G ON A.SHOUFEIDANJUHAO = G.SHOUFEIDANJUHAO LEFT JOIN G_AE01_A1 H ON G.YISHENGSN = H.USERSN "
         "WHERE A.HUAJIASHIJIAN >= :SQLDt AND (NOT B.YBJK_KUCUN_SHIFOUSHANGCHUAN OR B.YBJK_KUCUN_SHIFOUSHANGCHUAN IS NULL) "
         "AND D.YBJK_KUCUN_SHIFOUSHANGCHUAN ORDER BY A.HUAJIASHIJIAN DESC, A.CHUKUDANJUHAO DESC",
         {{"HUAJIASHIJIAN", "出库时间"}, {"CHUKUDANLEIXING", "出库单类型"}, {"CHUKUDANJUHAO", "出库单号"},
          {"XM", "姓名"}, {"MC", "名称"}, {"GG", "规格"}, {"SL", "数量"}, {"DW", "单位"}, {"MLSN", "目录ID"},
          {"SJ", "售价"}, {"SHENGCHANRIQI", "生产日期"}, {"YOUXIAORIQI", "有效日期"}, {"CHANPINPIHAO", "产品批号"},
          {"SCDWDZ", "生产单位地址"}, {"JX", "剂型"}, {"BAIFANGWEIZHI", "摆放位置"},
          {"GONGHUOSHANGMINGCHENG", "供货商"}, {"YISHENGXINGMING", "开单医生"}, {"YBJK_SETL_ID", "医保结算单号"},
          {"YBJK_PSN_NAME", "医保刷卡人"}, {"YBJK_PSN_NO", "医保人员编号"}, {"YBJK_CERTNO", "医保人员证件号"}},
         "MC"},
        {L::ChuKu_3505,
         "SELECT * FROM G_BA01_K3505 WHERE (NOT SHIFOUCHEHUI) AND SHANGCHUANSHIJIAN >= :SQLDt1 "
         "AND SHANGCHUANSHIJIAN <= :SQLDt2 ORDER BY SHANGCHUANSHIJIAN DESC",
         {{"SHANGCHUANSHIJIAN", "上传医保时间"}, {"SEL_RETN_TIME", "划价出库时间"}, {"CHUKUDANJUHAO", "出库单号"},
          {"PSN_NAME", "姓名"}, {"FIXMEDINS_HILIST_NAME", "项目名称"}, {"SEL_RETN_CNT", "数量"},
          {"FINL_TRNS_PRIC", "单价"}, {"MLSN", "目录ID"}, {"PRSC_DR_NAME", "医生"}, {"PHAR_NAME", "药师"},
          {"SETL_ID", "医保结算单ID"}, {"PSN_NO", "医保人员编号"}, {"CERTNO", "医保人员证件号"},
          {"MANU_DATE", "生产日期"}, {"EXPY_END", "有效日期"}, {"SHELF_POSI", "货架位"},
          {"MED_LIST_CODG", "医保目录对照赋码"}},
         "FIXMEDINS_HILIST_NAME"},
        {L::ChuKu_3504,
         "SELECT * FROM G_BA01_K3504 WHERE (NOT SHIFOUCHEHUI) AND SHANGCHUANSHIJIAN >= :SQLDt1 "
         "AND SHANGCHUANSHIJIAN <= :SQLDt2 ORDER BY SHANGCHUANSHIJIAN DESC",
         {{"SHANGCHUANSHIJIAN", "上传医保时间"}, {"PURC_RETN_STOIN_TIME", "出库时间"}, {"CHUKU_DANJUHAO", "出库单号"},
          {"FIXMEDINS_HILIST_NAME", "项目名称"}, {"FINL_TRNS_PRIC", "价格"}, {"PURC_RETN_CNT", "数量"},
          {"MLSN", "目录ID"}, {"SPLER_NAME", "供货商名称"}, {"MANU_DATE", "生产日期"}, {"EXPY_END", "有效日期"},
          {"MED_LIST_CODG", "医保目录对照赋码"}},
         "FIXMEDINS_HILIST_NAME"},
        {L::ChuKu_QiTa_3502,
         "SELECT * FROM G_BA01_K3502 WHERE (NOT RUKU_CHUKU_SHIFOURUKU) AND (NOT SHIFOUGUANLIANDAN) "
         "AND (NOT SHIFOUCHEHUI) AND (NOT SHIFOUCHUSHIKUCUN) AND (INV_CHG_TYPE = :INV_CHG_TYPE1 "
         "OR INV_CHG_TYPE = :INV_CHG_TYPE2 OR INV_CHG_TYPE = :INV_CHG_TYPE3 OR INV_CHG_TYPE = :INV_CHG_TYPE4) "
         "AND SHANGCHUANSHIJIAN >= :SQLDt1 AND SHANGCHUANSHIJIAN <= :SQLDt2 ORDER BY SHANGCHUANSHIJIAN DESC",
         {{"SHANGCHUANSHIJIAN", "上传医保时间"}, {"INV_CHG_TIME", "出库时间"}, {"RUKU_CHUKU_DANJUHAO", "出库单号"},
          {"RUKU_CHUKU_LEIXING", "出库类型"}, {"FIXMEDINS_HILIST_NAME", "项目名称"}, {"CNT", "数量"},
          {"PRIC", "单价"}, {"MLSN", "目录ID"}, {"MED_LIST_CODG", "医保目录对照赋码"}},
         "FIXMEDINS_HILIST_NAME"},
        {L::PanCun_3501_T1,
         "SELECT A.PANDIANDANJUHAO, A.PANDIANSHIJIAN, B.YINGKUILEIXING, B.MLSN, B.MC, B.GG, B.SL_SHIJI, B.DW, "
         "B.CHANPINPIHAO, B.SHENGCHANRIQI, B.YOUXIAORIQI, C.SCDWDZ, C.PZWH, C.YBJKBM, B.MINGXIJILUSN, C.YPSFCFY, "
         "B.BEIZHUXINXI FROM G_KC_P1 A INNER JOIN G_KC_P2 B ON A.PANDIANDANJUHAO = B.PANDIANDANJUHAO "
         "LEFT JOIN G_3MMX C ON B.MLSN = C.MLSN WHERE A.PANDIANDANJUHAO = :PANDIANDANJUHAO "
         "AND C.YBJK_KUCUN_SHIFOUSHANGCHUAN AND NOT EXISTS (SELECT 1 FROM G_BA01_K3501 M "
         "WHERE (NOT M.SHIFOUCHEHUI) AND B.MINGXIJILUSN = M.PANDIAN_MINGXIJILUSN) ORDER BY B.MC",
         {{"PANDIANDANJUHAO", "盘点单号"}, {"PANDIANSHIJIAN", "盘点时间"}, {"YINGKUILEIXING", "盈亏类型"},
          {"MLSN", "目录ID"}, {"MC", "名称"}, {"GG", "规格"}, {"SL_SHIJI", "盘点量"}, {"DW", "单位"},
          {"CHANPINPIHAO", "批号"}, {"SHENGCHANRIQI", "生产日期"}, {"YOUXIAORIQI", "有效日期"},
          {"SCDWDZ", "生产单位地址"}, {"PZWH", "批准文号"}, {"YBJKBM", "医保目录编码"}},
         "MC"},
        {L::PanCun_3501_T2,
         "SELECT B.SHANGCHUANSHIJIAN, A.MLSN, A.MC, A.GG, B.INV_CNT, A.DW, A.JX, A.SCDWDZ, B.MED_LIST_CODG, "
         "B.PANDIAN_DANJUHAO, B.PANDIAN_MINGXIJILUSN, B.MINGXIJILUSN, B.FIXMEDINS_BCHNO FROM G_3MMX A "
         "INNER JOIN G_BA01_K3501 B ON A.MLSN = B.MLSN WHERE (NOT B.SHIFOUCHUSHIKUCUN) AND (NOT B.SHIFOUCHEHUI) "
         "AND B.SHANGCHUANSHIJIAN >= :SQLDt1 AND B.SHANGCHUANSHIJIAN <= :SQLDt2 ORDER BY B.SHANGCHUANSHIJIAN DESC",
         {{"SHANGCHUANSHIJIAN", "上传时间"}, {"MLSN", "目录ID"}, {"MC", "名称"}, {"GG", "规格"},
          {"INV_CNT", "库存量"}, {"DW", "单位"}, {"JX", "剂型"}, {"SCDWDZ", "生产单位地址"},
          {"MED_LIST_CODG", "医保目录编码"}, {"PANDIAN_DANJUHAO", "盘点单据号"},
          {"PANDIAN_MINGXIJILUSN", "盘点流水号"}},
         "MC"},
    };
    // Some conditions tie the lists together. Receipt, issue and stocktake lines wait only if
    // their item's own stock flag is set, so an item is uploaded before its movements. A stocktake
    // line has no flag of its own: it waits as long as G_BA01_K3501 holds no row for it that is
    // not withdrawn, so a withdrawal brings it back. The 3502 lists leave out rows marked
    // SHIFOUGUANLIANDAN, because a companion is withdrawn with its sale or return and not alone.
    return all;
}

// Finds a list's entry by its id, so the order of the table has no meaning apart from the fallback
// below.
const Ding &of(L l)
{
    for (const Ding &d : ding())
        if (d.id == l)
            return d;
    // An id without an entry gets the first one, ChuShi_1. A new LieBiao value therefore needs an
    // entry in the table, or the window would show the wrong columns under it.
    return ding().first();
}

} // namespace

// The grid's columns in display order, each as a field name and its caption. The field name is
// matched against the names the statement returns, so an alias such as GONGHUOSHANGMINGCHENG must
// be the same in both.
QList<TYiBaoJinXiaoCun::LieDingYi> TYiBaoJinXiaoCun::LieBiaoLie(LieBiao l)
{
    return of(l).columns;
}

// The field in which the window's filter looks for the typed text; it comes from the same entry as
// the columns, so it always fits the list on show.
QString TYiBaoJinXiaoCun::ShaiXuanLie(LieBiao l)
{
    return QString::fromLatin1(of(l).filter);
}

// Runs one list. The kind of list decides which arguments count: the catalogue list uses none of
// them, the receipt and issue waiting lists only d1, the stocktake waiting list only danju, and
// the remaining lists both dates.
fb::DataSet TYiBaoJinXiaoCun::ChaXun(LieBiao l, const QDate &d1, const QDate &d2, qint64 danju)
{
    fb::Params p;
    // The parameter sets differ because the statements do. A list that moves from one group to
    // another needs its placeholders changed as well, since the names SQLDt and SQLDt1 are not
    // interchangeable.
    switch (l) {
    case L::ChuShi_1:
        // The four item categories that can be uploaded. They must match the text stored in
        // LB_3MDLB exactly; an item of another category never appears in the list.
        p = {{"SQLXIYAO", QStringLiteral("西药")},
             {"SQLCHENGYAO", QStringLiteral("成药")},
             {"SQLCAOYAO", QStringLiteral("草药")},
             {"SQLWEICAI", QStringLiteral("卫材")}};
        break;
    case L::RuKuMingXi:
    case L::ChuKuMingXi:
        // Waiting lists have a start but no end. Without a valid d1 the start becomes 1899-12-30,
        // early enough that the date no longer holds anything back and every waiting line is
        // listed.
        p = {{"SQLDt", QDateTime(d1.isValid() ? d1 : QDate(1899, 12, 30), QTime(0, 0))}};
        break;
    case L::PanCun_3501_T1:
        // The stocktake is chosen by its note number alone, so its lines are listed whatever their
        // date.
        p = {{"PANDIANDANJUHAO", danju}};
        break;
    default:
        // Both days are included in full. With d1 and d2 both 2024-03-05 the range runs from
        // 00:00:00.000 to 23:59:59.999 of that day, so an upload at 18:30 is found. There is no
        // substitute for a missing date here, so both must be valid.
        p = {{"SQLDt1", QDateTime(d1, QTime(0, 0))}, {"SQLDt2", QDateTime(d2, QTime(23, 59, 59, 999))}};
        break;
    }
    // Receipts and issues share the table G_BA01_K3502. Besides the direction flag in the
    // statement, the change types are narrowed here, three for receipts and four for issues. These
    // values are added to the date range set by the default case above and do not replace it.
    if (l == L::RUKU_QiTa_3502) {
        p.insert("INV_CHG_TYPE1", QStringLiteral("101"));
        p.insert("INV_CHG_TYPE2", QStringLiteral("103"));
        p.insert("INV_CHG_TYPE3", QStringLiteral("106"));
    } else if (l == L::ChuKu_QiTa_3502) {
        // The issue statement has a fourth placeholder that the receipt statement lacks, which is
        // why the two lists are bound separately.
        p.insert("INV_CHG_TYPE1", QStringLiteral("102"));
        p.insert("INV_CHG_TYPE2", QStringLiteral("104"));
        p.insert("INV_CHG_TYPE3", QStringLiteral("105"));
        p.insert("INV_CHG_TYPE4", QStringLiteral("107"));
    }
    // The statement text is never put together from input; dates, note number and types travel
    // only as bound values. An error in the query is not caught here and reaches the caller as an
    // exception.
    return dataaccess::query(m_dm, QString::fromUtf8(of(l).sql), p);
}
