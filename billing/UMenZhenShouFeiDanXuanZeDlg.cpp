/*
 * Lists saved charge bills in a picker and hands the chosen row back through the caller's
 * parameter block. The constructor stores the stock filter, sets up the columns and shows the
 * opening query; a change of the search text builds a new statement with the same filter and shows
 * that instead. When a row is chosen, WriteChoice copies four of its numbers into the block, and
 * XuanZe returns the first of them.
 */
#include "UMenZhenShouFeiDanXuanZeDlg.h"

#include "core/UGlobalDefine.h"
#include "core/UzqkFunPack_Text.h"
#include "data/fb/DataSetModel.h"


using F = TzqkFunPack_Text;

TXuanZeChaXun TMenZhenShouFeiDanXuanZeChaXun::List(const QString &typed, bool searching) const
{
    TXuanZeChaXun q;
    // WHERE TRUE lets the optional conditions below be appended with AND in any combination. The
    // left joins keep bills that have no doctor, department or order; two orders pointing to one
    // bill would list it twice.
    q.sql = QStringLiteral(
        "SELECT A.SHOUFEIDANJUHAO, A.SHOUFEIYUANSN, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, A.FUKUAN_A1, A.FUKUAN_A2, "
        "A.XJ_A1K2, A.XJ_A2K2, A.YISHENGSN, A.KESHISN, A.MENZHENZHENDUAN, A.ICDBIANMA, A.YBJK_SETL_ID, "
        "B.USERNAME AS YISHENGMINGCHENG, B.YBJK_YISHIBIANMA, C.DEPTNAME AS KESHIMINGCHENG, "
        "C.YBJK_YIBAOBIANMA AS KESHIYIBAOBIANMA, C.YBJK_CATY_VALUE, D.YIZHUJILUSN "
        "FROM G_AE23_A1 A LEFT JOIN G_AE01_A1 B ON B.USERSN = A.YISHENGSN "
        "LEFT JOIN G_AE02_A1 C ON C.DEPTSN = A.KESHISN "
        "LEFT JOIN G_YIZHU_A1 D ON D.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO WHERE TRUE");
    // The search text reaches the statement as the bound value XM. LikeCondition gets just the
    // column and the parameter name, which must agree with the key inserted into params.
    const QString t = F::CleanSearchText(typed);
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" AND ") + F::LikeCondition(QStringLiteral("A.XM"), QStringLiteral("XM"));
        q.params.insert(QStringLiteral("XM"), F::LikeContainsPattern(t));
    }
    if (!yaoPinCaiLiaoChuKu.isEmpty()) {
        q.sql += QStringLiteral(" AND A.YAOPINCAILIAOCHUKU = :YAOPINCAILIAOCHUKU");
        q.params.insert(QStringLiteral("YAOPINCAILIAOCHUKU"), yaoPinCaiLiaoChuKu);
    }
    // newest first before the cap, so the cap keeps the newest bills and not whichever rows
    // the database happens to deliver first
    q.sql += QStringLiteral(" ORDER BY A.SHOUFEIDANJUHAO DESC FETCH FIRST %1 ROWS ONLY")
                 .arg(searching ? JianSuoHangShu : ChuShiHangShu);
    return q;
}

TMenZhenShouFeiDanXuanZeDlg::TMenZhenShouFeiDanXuanZeDlg(QWidget *AOwner, const QString &yaopincailiaochuku,
                                                         const TmyUserSecurityData *usd, TzqkParam &ps)
    : TXuanZeDlg(AOwner, usd, ps)
{
    // The filter must be in m_query before the first ShowQuery, since List reads it. Trimming
    // makes a value of blanks count as no filter.
    m_query.yaoPinCaiLiaoChuKu = yaopincailiaochuku.trimmed();
    setWindowTitle(QStringLiteral("门诊收费单选择"));
    SetTitle(QStringLiteral("门诊收费单选择"));
    SetColumns({{"SHOUFEIDANJUHAO", QStringLiteral("收费单据号")},
                {"SHOUFEISHIJIAN", QStringLiteral("收费时间")},
                {"XM", QStringLiteral("缴费人")},
                {"XB", QStringLiteral("性别")},
                {"XJ_A1K2", QStringLiteral("三方应付")},
                {"XJ_A2K2", QStringLiteral("个人应付")},
                {"YISHENGMINGCHENG", QStringLiteral("开单医生")},
                {"KESHIMINGCHENG", QStringLiteral("开单科室")},
                {"MENZHENZHENDUAN", QStringLiteral("门诊诊断")},
                {"ICDBIANMA", QStringLiteral("诊断编码")}});
    Model()->setDateTimeFormat(QStringLiteral("SHOUFEISHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    Model()->setDecimals(QStringLiteral("XJ_A1K2"), 2);
    Model()->setDecimals(QStringLiteral("XJ_A2K2"), 2);
    resize(1100, 560);
    TSouSuoKuang *box = AddSearchBox(false, TSouSuoKuang::Trigger::TextChange);
    // any change of the search text lists up to the search cap, also when it cleans to nothing
    connect(box, &TSouSuoKuang::Search, this, [this](const QString &text) { ShowQuery(m_query.List(text, true)); });
    ShowQuery(m_query.List(QString(), false));
}

qint64 TMenZhenShouFeiDanXuanZeDlg::XuanZe(QWidget *owner, const TmyUserSecurityData *usd,
                                            const QString &yaopincailiaochuku)
{
    TzqkParam ps;
    const int mr = execModalDialog<TMenZhenShouFeiDanXuanZeDlg>({}, owner, yaopincailiaochuku, usd, ps);
    // WriteChoice fills ps, so val1 is read only after mrOk; every other result gives -1.
    return mr == mrOk ? ps.val1.asInt64() : -1;
}

void TMenZhenShouFeiDanXuanZeDlg::WriteChoice(const fb::DataSet &rows, int row)
{
    // All four fields have to stay in the SELECT of List, although only the bill number is also a
    // grid column.
    m_param.val1 = TValue(rows.value(row, "SHOUFEIDANJUHAO").toLongLong());
    m_param.val2 = TValue(rows.value(row, "BINGRENSN").toLongLong());
    m_param.val3 = TValue(rows.value(row, "YISHENGSN").toLongLong());
    m_param.val4 = TValue(rows.value(row, "SHOUFEIYUANSN").toLongLong());
}
