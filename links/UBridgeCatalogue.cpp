/*
 * Holds the fixed SQL behind each request name of the device bridge and reads SELECTs for it.
 * builtIn fills the catalogue with the TV's settings, texts, pictures, upgrade package, the day's
 * queue and the server time; find then looks an entry up by name. One entry, queue.today, carries
 * an afterRead step, which reads the name display setting through BridgeReadOnlyQuery and can pass
 * the patient names through BridgeMaskName. The requests on G_AM01 take the row with the lowest
 * LIUSHUISN, so settings, versions, package and hash come from the same row.
 */
#include "UBridgeCatalogue.h"

#include "data/fb/FbConnection.h"

namespace {

// The name display of the TV's queue, from the settings row; masked unless it says otherwise.
void maskQueueNames(fb::Connection &c, fb::DataSet &rows)
{
    const fb::DataSet s = BridgeReadOnlyQuery(c, QStringLiteral("SELECT AM01A3_ZHANSHIPING_JIAOHAO_XM FROM G_AM01 "
                                                                "ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"));
    const bool mask = s.rowCount() > 0 && s.value(0, 0).toString().trimmed() == QStringLiteral("模糊");
    if (!mask)
        return;
    // A result without this column gives a negative index and the loop ends at once. A null name
    // stays null: the LEFT JOIN on G_JCXXB leaves one when a ticket has no matching patient.
    const int col = rows.fieldIndex(QStringLiteral("XINGMING"));
    for (int r = 0; col >= 0 && r < rows.rowCount(); ++r)
        if (!rows.isNull(r, col))
            rows.setValue(r, col, BridgeMaskName(rows.value(r, col).toString().trimmed()));
}

// The open tickets of the server's day, in calling order, labelled as the calling code labels
// them (the prefix of the department, or of the doctor when no department was booked).
const char *kQueueSql =
    "SELECT T.DANJUHAO,"
    " LEFT(CASE WHEN T.YUYUEKESHISN <= 0 AND T.YUYUEYISHENGSN <= 0 THEN ''"
    " WHEN T.YUYUEKESHISN <= 0 THEN U.GUAHAODANQIANZHUI ELSE D.GUAHAODANQIANZHUI END, 5)"
    " || COALESCE(T.JIUZHENYOUXIANJIBIE, '') || T.JIUZHENSHUNXUHAO AS BH,"
    " P.AAC003 AS XINGMING,"
    " COALESCE(U.USERNAME, '(科室所有)') AS YISHENGXINGMING,"
    " COALESCE(D.DEPTNAME, CASE WHEN U.USERNAME IS NULL THEN '(所有)' END) AS KESHIMINGCHENG,"
    " U.ZHENDUANSHI, T.JIUZHENSHIJIANDUAN, T.JIUZHENYOUXIANJIBIE, T.JIUZHENSHUNXUHAO"
    " FROM G_GUAHAO_A1 T"
    " LEFT JOIN G_JCXXB P ON P.AAC001 = T.BINGRENSN"
    " LEFT JOIN G_AE01_A1 U ON U.USERSN = T.YUYUEYISHENGSN"
    " LEFT JOIN G_AE02_A1 D ON D.DEPTSN = T.YUYUEKESHISN"
    " WHERE T.YUYUESHIJIAN = CAST(FUN_NOW() AS DATE)"
    " ORDER BY T.JIUZHENSHIJIANDUAN, T.JIUZHENYOUXIANJIBIE, T.JIUZHENSHUNXUHAO, T.DANJUHAO";

} // namespace

// Each entry lists name, statement, kind and afterRead in the field order of TBridgeRequest; a
// closing {} means no step after the read. Since add inserts by name, a second entry with the same
// name would replace the first.
TBridgeCatalogue TBridgeCatalogue::builtIn()
{
    using K = TBridgeRequest::Kind;
    TBridgeCatalogue c;
    // The package bytes in AM01A2_3 are left out and only their hash and size are sent, so reading
    // the settings stays small however large the package is.
    c.add({QStringLiteral("tv.settings"),
           QStringLiteral("SELECT LIUSHUISN, AM01A3_ZHANSHIPING_FANGSHI, AM01A3_ZHANSHIPING_JIAOHAO_1, "
                          "AM01A3_ZHANSHIPING_JIAOHAO_2, AM01A3_ZHANSHIPING_JIAOHAO_XM, AM01A3_ZHANSHIPING_JIAOHAO_ZH, "
                          "AM01A3_ZHANSHIPING_JIAOHAO_YS, AM01A3_ZHANSHIPING_JIAOHAO_ZJ, AM01A3_JIAOHAOBIAO_XINGMING, "
                          "AM01A3_JIAOHAOBIAO_YISHENGKESHI, AM01A3_JIAOHAOBIAO_ZHENDUANSHI, AM01A3_JIAOHAOBIAO_TOUXIANG, "
                          "AM01A3_JIAOHAOBIAO_DISEJIAOTI, AM01A3_ZHANSHIPING_WENZI_ZIHAO, "
                          "AM01A3_ZHANSHIPING_WENZI_YANSE1, AM01A3_ZHANSHIPING_WENZI_YANSE2, "
                          "AM01A3_ZHANSHIPING_ZUOKONGBAI, AM01A3_ZHANSHIPING_YOUKONGBAI, AM01A2_1, AM01A2_2, "
                          "AM01A2_3_SHA256, AM01A2_3_DAXIAO, R_LASTMODIFYTIME "
                          "FROM G_AM01 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"),
           K::Rows,
           {}});
    c.add({QStringLiteral("tv.version.1"),
           QStringLiteral("SELECT AM01A2_1 FROM G_AM01 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"), K::Single, {}});
    c.add({QStringLiteral("tv.version.2"),
           QStringLiteral("SELECT AM01A2_2 FROM G_AM01 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"), K::Single, {}});
    c.add({QStringLiteral("tv.lastmodified"),
           QStringLiteral("SELECT R_LASTMODIFYTIME FROM G_AM01 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"), K::Single,
           {}});
    // SHUNXUHAO numbers the rows afresh on each read, while MINGXIJILUSN is the stored key: keys
    // 4, 9 and 12 arrive as 1, 2 and 3.
    c.add({QStringLiteral("tv.texts"),
           QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY MINGXIJILUSN ASC) AS SHUNXUHAO, MINGXIJILUSN, "
                          "R_LASTMODIFYTIME, ZHANSHIPING_WENZI FROM G_AM01_A2 ORDER BY MINGXIJILUSN ASC"),
           K::Rows,
           {}});
    // Lists keys and modification times without the image bytes; those are read one picture at a
    // time through tv.picture.
    c.add({QStringLiteral("tv.pictures"),
           QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY MINGXIJILUSN ASC) AS SHUNXUHAO, MINGXIJILUSN, "
                          "R_LASTMODIFYTIME FROM G_AM01_A1 ORDER BY MINGXIJILUSN ASC"),
           K::Rows,
           {}});
    // The one built-in request with a parameter: :SQLPA1 takes a MINGXIJILUSN from tv.pictures. A
    // key deleted in the meantime gives no rows, not an error.
    c.add({QStringLiteral("tv.picture"),
           QStringLiteral("SELECT MINGXIJILUSN, ZHANSHIPING_TUPIAN FROM G_AM01_A1 WHERE MINGXIJILUSN = :SQLPA1"), K::Rows,
           {}});
    c.add({QStringLiteral("tv.package"),
           QStringLiteral("SELECT AM01A2_3 FROM G_AM01 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"), K::Single, {}});
    c.add({QStringLiteral("tv.package.sha256"),
           QStringLiteral("SELECT AM01A2_3_SHA256 FROM G_AM01 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"), K::Single,
           {}});
    // The statement is a narrow literal with Chinese labels in it, so it must be decoded as UTF-8
    // for them to reach the server intact.
    c.add({QStringLiteral("queue.today"), QString::fromUtf8(kQueueSql), K::Rows, maskQueueNames});
    c.add({QStringLiteral("queue.today.count"),
           QStringLiteral("SELECT COUNT(*) FROM G_GUAHAO_A1 WHERE YUYUESHIJIAN = CAST(FUN_NOW() AS DATE)"), K::Single,
           {}});
    // RDB$DATABASE is Firebird's system table of exactly one row, which makes the function call
    // return exactly one value.
    c.add({QStringLiteral("server.time"), QStringLiteral("SELECT FUN_NOW() FROM RDB$DATABASE"), K::Single, {}});
    return c;
}

// The pointer leads into the hash itself, so it holds only while this catalogue lives and no
// further add changes it.
const TBridgeRequest *TBridgeCatalogue::find(const QString &name) const
{
    const auto it = m_requests.constFind(name);
    return it == m_requests.constEnd() ? nullptr : &it.value();
}

QStringList TBridgeCatalogue::names() const
{
    // QHash keeps no order of its own; sorting gives callers the same list each time.
    QStringList n = m_requests.keys();
    n.sort();
    return n;
}

fb::DataSet BridgeReadOnlyQuery(fb::Connection &c, const QString &sql, const std::function<void(fb::Statement &)> &bind)
{
    const auto st = c.prepare(sql);
    if (bind)
        bind(*st);
    // the cursor reads in a read-only transaction of its own, ended with its last row
    fb::DataSet ds = st->openCursor();
    // Rows come in batches of up to 1000, so 2500 rows take fetches of 1000, 1000 and 500. The
    // loop ends when the cursor has closed itself or a fetch brings nothing.
    while (st->cursorOpen() && st->fetchCursor(ds, 1000) > 0) {
    }
    st->closeCursor();
    return ds;
}

QString BridgeMaskName(const QString &name)
{
    // Counts whole characters, not UTF-16 units: a rare Chinese character can take two QChars, and
    // cutting between them would leave half a character.
    const QList<uint> cps = name.toUcs4();
    // Returning here also keeps first() below from being called on an empty list.
    if (cps.size() <= 1)
        return name;
    QString out = QString::fromUcs4(reinterpret_cast<const char32_t *>(&cps.first()), 1);
    // The result has as many characters as the name. Two characters give one star and no last
    // character; five give three stars between the first and the last.
    const qsizetype stars = cps.size() == 2 ? 1 : cps.size() - 2;
    out += QString(stars, QLatin1Char('*'));
    if (cps.size() >= 3)
        out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&cps.last()), 1);
    return out;
}
