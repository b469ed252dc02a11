/*
 * Describes each downloadable insurance catalogue as one data record and derives the SQL for its
 * local table from that record. The list is built on first use and then shared, and entries are
 * found by their interface number. Both SQL builders turn field positions into column names
 * through column(), so writing and listing agree on the layout. A catalogue is therefore added or
 * changed as data in build(), and its table must have the columns that its field count and key
 * position imply.
 */
#include "UYiBaoMuLu.h"

namespace {

// Default marker, copied into the entries by build(); 1301 replaces it. Since this is a global
// object, the list must not be requested from another file's static initialisation, when it may
// not be constructed yet.
const QString kMarker = QStringLiteral("-991122");

QList<TYiBaoMuLu> build()
{
    // Fills what every entry has and derives the message name and heading from the tab title:
    // "中药饮片目录" gives "已下载的医保局端中药饮片目录:". Entries that need a question, cutting rules, extra columns
    // or other wording are held in c and adjusted before they are appended.
    auto m = [](const char *infno, const QString &tab, const QString &infname, const char *table, int minFields,
                int keyPos, int versionPos, const QVector<QPair<QString, QString>> &grid, const QStringList &search) {
        TYiBaoMuLu c;
        c.infno = QString::fromLatin1(infno);
        c.tab = tab;
        c.infname = infname;
        c.table = QString::fromLatin1(table);
        c.marker = kMarker;
        c.messageName = tab;
        c.heading = QStringLiteral("已下载的医保局端") + tab + QStringLiteral(":");
        c.minFields = minFields;
        c.keyPos = keyPos;
        c.versionPos = versionPos;
        c.gridColumns = grid;
        c.searchColumns = search;
        return c;
    };
    // The key column has this one name in each table, wherever the key stands in the downloaded
    // record. It leads the grid and search columns of each entry.
    const QString code = QStringLiteral("MED_LIST_CODG");
    QList<TYiBaoMuLu> list;

    // The numbers are the field count, the key position and the version position: 92 fields, key
    // first, version in field 84. The columns thus run MED_LIST_CODG, F002 to F092, and there is
    // no F001.
    TYiBaoMuLu c = m("1301", "西药中成药目录", "西药中成药目录下载", "G_BA01_B1301", 92, 1, 84,
                     {{code, "医疗目录编码"}, {"F002", "药品商品名"}, {"F004", "药品通用名"}, {"F008", "药品注册名"},
                      {"F010", "药品剂型"}, {"F014", "药品规格"}, {"F022", "国家药品编号"}, {"F024", "中成药标志"},
                      {"F028", "非处方药标志"}, {"F054", "生产企业名称"}, {"F055", "特殊限价药品标志"},
                      {"F056", "特殊药品标志"}, {"F057", "限制使用范围"}, {"F058", "限制使用标志"},
                      {"F062", "批准文号"}, {"F079", "有效标志"}, {"F080", "唯一记录号"},
                      {"F092", "国家医保药品目录甲乙类标识"}},
                     {code, "F002", "F004", "F062"});
    c.marker = QStringLiteral("-9999");
    c.question = QStringLiteral("西药成药目录数量较大,下载需要较长的时间,确认开始下载吗?");
    c.cutLong = true;
    c.uncut = {34, 36, 57, 69, 78};
    // These lie beyond the 92 downloaded fields. upsertSql writes NULL into them without a
    // placeholder, and listSql still selects them.
    c.extraColumns = QStringList{"F093", "F094", "F095", "F096", "F097"};
    list << c;

    list << m("1302", "中药饮片目录", "中药饮片目录下载", "G_BA01_B1302", 29, 1, 18,
              {{code, "医疗目录编码"}, {"F002", "单味药名称"}, {"F003", "单复方标志"}, {"F006", "药用部位"},
               {"F014", "有效标志"}, {"F015", "唯一记录号"}, {"F020", "药材名称"}, {"F024", "药材种来源"},
               {"F027", "标准名称"}},
              {code, "F002", "F020", "F027"});
    // F053 is searched but not shown: the search columns need not be among the grid columns.
    list << m("1303", "医疗机构制剂目录", "医疗机构制剂目录下载", "G_BA01_B1303", 78, 1, 71,
              {{code, "医疗目录编码"}, {"F002", "药品商品名"}, {"F006", "剂型名称"}, {"F011", "药品规格"},
               {"F021", "非处方药标志"}, {"F041", "生产企业名称"}, {"F044", "批准文号"},
               {"F058", "国家医保药品目录编号"}, {"F068", "唯一记录号"}, {"F073", "自制剂许可证号"}},
              {code, "F002", "F053", "F073"});
    // Grid columns appear in the order given, not by number: F009 and F010 stand before F002 here.
    list << m("1305", "医疗服务项目目录", "医疗服务项目目录下载", "G_BA01_B1305", 16, 1, 16,
              {{code, "医疗目录编码"}, {"F009", "服务项目类别"}, {"F010", "医疗服务项目名称"}, {"F002", "计价单位"},
               {"F003", "计价单位名称"}, {"F004", "诊疗项目说明"}, {"F007", "有效标志"}, {"F011", "项目说明"},
               {"F014", "唯一记录号"}},
              {code, "F010"});
    // Assigning a whole new record to c also drops the marker, question and cutting rules set for
    // 1301, so none of them carries over.
    c = m("1306", "医用耗材目录", "医用耗材目录下载", "G_BA01_B1306", 71, 1, 71,
          {{code, "医疗目录编码"}, {"F002", "耗材名称"}, {"F005", "医保通用名"}, {"F006", "产品型号"},
           {"F008", "规格"}, {"F034", "限制使用标志"}, {"F035", "医保限用范围"}, {"F037", "高值耗材标志"},
           {"F051", "注册备案号"}, {"F060", "生产企业名称"}, {"F068", "有效标志"}, {"F069", "唯一记录号"}},
          {code, "F002", "F005", "F051"});
    c.question = QStringLiteral("医用耗材数量巨大,下载需要较长的时间,确认开始下载吗?");
    list << c;
    list << m("1307", "疾病与诊断目录", "疾病与诊断目录下载", "G_BA01_B1307", 24, 1, 23,
              {{code, "西医疾病诊断ID"}, {"F011", "诊断代码"}, {"F012", "诊断名称"}, {"F013", "使用标记"},
               {"F015", "国标版诊断名称"}, {"F017", "临床版诊断名称"}, {"F019", "有效标志"}, {"F020", "唯一记录号"}},
              {code, "F011", "F012"});
    list << m("1308", "手术操作目录", "手术操作目录下载", "G_BA01_B1308", 24, 1, 23,
              {{code, "手术标准目录ID"}, {"F011", "手术操作代码"}, {"F012", "手术操作名称"}, {"F013", "使用标记"},
               {"F015", "团标版手术操作名称"}, {"F017", "临床版手术操作名称"}, {"F019", "有效标志"},
               {"F020", "唯一记录号"}},
              {code, "F012", "F017"});
    list << m("1309", "门诊慢特病种目录", "门诊慢特病种目录下载", "G_BA01_B1309", 16, 1, 10,
              {{code, "门慢门特病种目录代码"}, {"F002", "门慢门特病种大类名称"}, {"F003", "门慢门特病种细分类名称"},
               {"F004", "医保区划"}, {"F006", "有效标志"}, {"F007", "唯一记录号"}, {"F015", "门慢门特病种名称"},
               {"F016", "门慢门特病种大类代码"}},
              {code, "F002", "F015"});
    c = m("1310", "按病种付费病种目录", "按病种付费病种目录下载", "G_BA01_B1310", 15, 1, 10,
          {{code, "病种结算目录ID"}, {"F002", "按病种结算病种目录代码"}, {"F003", "按病种结算病种名称"},
           {"F005", "限定手术操作名称"}, {"F006", "有效标志"}, {"F007", "唯一记录号"}, {"F011", "病种内涵"}},
          {code, "F002", "F003"});
    c.heading = QStringLiteral("已下载的医保局按病种付费病种目录:");
    list << c;
    list << m("1311", "日间手术治疗病种目录", "日间手术病种目录下载", "G_BA01_B1311", 15, 1, 8,
              {{code, "日间手术治疗目录ID"}, {"F002", "日间手术病种目录代码"}, {"F003", "日间手术病种名称"},
               {"F004", "有效标志"}, {"F005", "唯一记录号"}, {"F014", "手术操作名称"}, {"F009", "病种内涵"}},
              {code, "F002", "F003"});
    list << m("1313", "肿瘤形态学目录", "肿瘤形态学目录下载", "G_BA01_B1313", 11, 1, 10,
              {{code, "肿瘤形态学ID"}, {"F003", "肿瘤/细胞类型"}, {"F005", "形态学分类"}, {"F006", "有效标志"},
               {"F007", "唯一记录号"}},
              {code, "F003", "F005"});
    list << m("1314", "中医疾病目录", "中医疾病目录下载", "G_BA01_B1314", 14, 1, 13,
              {{code, "中医疾病诊断ID"}, {"F003", "科别类目名称"}, {"F006", "疾病分类代码"}, {"F007", "疾病分类名称"},
               {"F009", "有效标志"}, {"F010", "唯一记录号"}},
              {code, "F007"});
    list << m("1315", "中医证候目录", "中医证候目录下载", "G_BA01_B1315", 14, 1, 13,
              {{code, "中医证候ID"}, {"F003", "证候类目名称"}, {"F005", "证候属性"}, {"F007", "证候分类名称"},
               {"F009", "有效标志"}, {"F010", "唯一记录号"}},
              {code, "F007"});
    // The key is the second field here, so the columns begin F001, MED_LIST_CODG, F003. Version
    // position 42 matches the F042 column in the grid.
    c = m("1320", "中药配方颗粒目录下载", "中药配方颗粒目录下载", "G_BA01_B1320_HUNAN", 44, 2, 42,
          {{code, "中药配方颗粒代码"}, {"F003", "配方颗粒名称"}, {"F004", "最小计量单位"}, {"F006", "规格"},
           {"F007", "中药配方颗粒包装规格"}, {"F009", "生产企业名称"}, {"F020", "中药饮片代码"},
           {"F021", "中药饮片名称"}, {"F031", "数据更新时间"}, {"F040", "医保区划"}, {"F042", "版本号"}},
          {code, "F003"});
    // The tab title ends in "下载", which the message name copied from it must not repeat, so it is
    // set again without that ending.
    c.messageName = QStringLiteral("中药配方颗粒目录");
    c.heading = QStringLiteral("已下载的医保局端中药配方颗粒:");
    c.cutLong = true;
    c.uncut = {2, 17, 18, 19};
    list << c;
    // With the key in third place the columns begin F001, F002, MED_LIST_CODG, F004.
    c = m("1321", "医疗服务项目（新）目录下载", "医疗服务项目（新）目录下载", "G_BA01_B1321_HUNAN", 34, 3, 21,
          {{code, "医疗目录编码"}, {"F007", "医疗服务项目名称"}, {"F011", "计价单位"}, {"F017", "诊疗项目说明"},
           {"F018", "费用类型口径"}, {"F019", "医保区划"}, {"F021", "版本号"}},
          {code, "F007"});
    c.messageName = QStringLiteral("医疗服务项目（新）目录");
    c.heading = QStringLiteral("已下载的医疗服务项目（新）目录:");
    c.cutLong = true;
    c.uncut = {3, 8, 9, 12, 13, 17, 18};
    list << c;
    return list;
}

} // namespace

// Positions count from 1 and are padded to three digits: 2 gives F002 and 42 gives F042, unless
// the position is the key's, as 2 is for 1320.
QString TYiBaoMuLu::column(int pos) const
{
    return pos == keyPos ? QStringLiteral("MED_LIST_CODG") : QStringLiteral("F%1").arg(pos, 3, 10, QLatin1Char('0'));
}

// Decided by the interface number, not by a field of the record, so an entry modelled on 1305
// under another number would start from "0".
QString TYiBaoMuLu::startVersion() const
{
    return infno == QLatin1String("1305") ? QStringLiteral("V0000") : QStringLiteral("0");
}

// Has one placeholder per field in position order, so the caller must bind exactly minFields
// values, the key at its own position: 11 values for 1313. A row with the same MED_LIST_CODG is
// updated instead of added, and it then gets a new MINGXIJILUSN from the sequence as well.
QString TYiBaoMuLu::upsertSql() const
{
    QStringList cols{QStringLiteral("MINGXIJILUSN")};
    QStringList vals{QStringLiteral("NEXT VALUE FOR SEQ_KB02")};
    for (int p = 1; p <= minFields; ++p) {
        cols << column(p);
        vals << QStringLiteral("?");
    }
    for (const QString &x : extraColumns) {
        cols << x;
        vals << QStringLiteral("NULL");
    }
    // Written as NULL each time, so downloading a row again also clears a flag set on it earlier.
    cols << QStringLiteral("TEMP_FLAG");
    vals << QStringLiteral("NULL");
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // come from the fixed list in build().
    return QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (%3) MATCHING (MED_LIST_CODG)")
        .arg(table, cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
}

// Selects the columns in the same order as upsertSql writes them, with the extra columns and
// TEMP_FLAG last, and caps the number of rows.
QString TYiBaoMuLu::listSql() const
{
    QStringList cols{QStringLiteral("MINGXIJILUSN")};
    for (int p = 1; p <= minFields; ++p)
        cols << column(p);
    cols << extraColumns << QStringLiteral("TEMP_FLAG");
    // The first call fills %1 and %2 with text; the row limit is a number and needs a call of its
    // own, which fills the remaining %3.
    return QStringLiteral("SELECT %1 FROM %2 FETCH FIRST %3 ROWS ONLY")
        .arg(cols.join(QStringLiteral(", ")), table)
        .arg(YiBaoMuLuLieBiaoHangShu);
}

// Built by the first call and not changed afterwards. The reference stays valid while the program
// runs, which the pointers from YiBaoMuLu rely on.
const QList<TYiBaoMuLu> &YiBaoMuLuBiao()
{
    static const QList<TYiBaoMuLu> list = build();
    return list;
}

// The pointer leads into the shared list, so the caller must not delete it. A number without an
// entry, such as "1304" or "1312", gives null, which callers must check.
const TYiBaoMuLu *YiBaoMuLu(const QString &infno)
{
    for (const TYiBaoMuLu &c : YiBaoMuLuBiao())
        if (c.infno == infno)
            return &c;
    return nullptr;
}
