#pragma once
// Small readers and texts shared by the receipt and issue halves of TYiBaoJinXiaoCun
// (UYiBaoJinXiaoCun.cpp and UYiBaoJinXiaoCun_ChuKu.cpp); nothing outside them includes this.

#include "insurance/gateway/UYBJK_HuNan_KuCun.h"
#include "core/Decimal.h"
#include "data/fb/DataSet.h"
#include "data/fb/DecimalParam.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace yibao_jinxiaocun {

inline QString text(const fb::DataSet &ds, int row, const char *name)
{
    return ds.value(row, QString::fromLatin1(name)).toString().trimmed();
}

inline qint64 integer(const fb::DataSet &ds, int row, const char *name)
{
    return ds.value(row, QString::fromLatin1(name)).toLongLong();
}

inline Decimal decimal(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (!v.isValid() || v.isNull())
        return Decimal();
    return Decimal::parse(v.toString()).value_or(Decimal());
}

inline Decimal decimal(const fb::DataSet &ds, int row, const char *name)
{
    return decimal(ds.value(row, QString::fromLatin1(name)));
}

// A quantity as the questions show it: no trailing zeros.
inline QString shuLiang(const Decimal &d)
{
    return d.normalized().toString();
}

inline QString shiJian(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

inline QVariant riQi(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

using fb::dec;

inline QString rxFlag(const fb::DataSet &ds, int row)
{
    return ds.value(row, QStringLiteral("YPSFCFY")).toBool() ? QStringLiteral("1") : QStringLiteral("0");
}

// The stock change (3502) of the receipt or issue line in row `row` of a waiting list; the
// price, quantity and time are the list's own columns for its direction.
inline _Rec_3502_In bianGeng(const fb::DataSet &ds, int row, const QString &chgType, const QString &bchno,
                             const Decimal &pric, const Decimal &cnt, const QDateTime &t, const QString &opter)
{
    _Rec_3502_In c;
    c.med_list_codg = text(ds, row, "YBJKBM");
    c.inv_chg_type = chgType;
    c.fixmedins_hilist_id = QString::number(integer(ds, row, "MLSN"));
    c.fixmedins_hilist_name = text(ds, row, "MC");
    c.fixmedins_bchno = bchno;
    c.pric = pric;
    c.cnt = cnt;
    c.rx_flag = rxFlag(ds, row);
    c.inv_chg_time = t;
    c.inv_chg_opter_name = opter;
    c.trdn_flag = QStringLiteral("0");
    return c;
}

inline const QString kBenDiXieRu = QStringLiteral("连接医保操作成功,本地写入 [%1] 记录表发生错误，错误信息是:");
inline const QString kBenDiShanChu = QStringLiteral("连接医保操作成功,本地删除记录表发生错误，错误信息是:");

} // namespace yibao_jinxiaocun
