#pragma once
// Readers of the platform's answers shared by every message parser. Each throws TYbJsonError
// with the text the parse-failure message shows (a missing member names itself).

#include "UYBJK_JiXianBan.h"

namespace ybjk_jiexi {

// A required member in its text form (a string's characters, a number's digits, null as "null").
inline QString text(const TYbJson &o, const char *name)
{
    return HuoQuJieDian(&o, QString::fromLatin1(name)).textForm();
}

// A key the clinic stores and sends back later (a settlement or visit id, the person's
// number): null, blank or the text "null" in any case is no key, and the answer is unreadable.
inline QString keyText(const TYbJson &o, const char *name)
{
    const QString t = text(o, name);
    if (t.trimmed().isEmpty() || t.trimmed().compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        throw TYbJsonError(QStringLiteral("节点 %1 的值 %2 不是有效的编号").arg(QString::fromLatin1(name), t));
    return t;
}

inline const TYbJson &objectOf(const TYbJson &parent, const char *name)
{
    const TYbJson &v = HuoQuJieDian(&parent, QString::fromLatin1(name));
    if (!v.isObject())
        throw TYbJsonError(QStringLiteral("节点 %1 不是JSON对象").arg(QString::fromLatin1(name)));
    return v;
}

// output.<name>, which must be an array.
inline const TYbJson &listOf(const TYbJson &answer, const char *name)
{
    const TYbJson &list = HuoQuJieDian(&objectOf(answer, "output"), QString::fromLatin1(name));
    if (!list.isArray())
        throw TYbJsonError(QStringLiteral("节点 %1 不是JSON数组").arg(QString::fromLatin1(name)));
    return list;
}

inline const TYbJson &item(const TYbJson &e)
{
    if (!e.isObject())
        throw TYbJsonError(QStringLiteral("数组元素不是JSON对象"));
    return e;
}

// "yyyy-MM-dd HH:mm:ss"; another length gives no date.
inline QDateTime dateTime(const TYbJson &o, const char *name)
{
    return TYiBaoJiXianBan::_StrToDateTime_2(text(o, name));
}

inline QDate date(const TYbJson &o, const char *name)
{
    return TYiBaoJiXianBan::_StrToDate_1(text(o, name));
}

inline QDateTime nullableDateTime(const TYbJson &o, const char *name)
{
    return TYiBaoJiXianBan::_GetNullableDateTimeNodeVal(text(o, name), QDateTime());
}

inline QDate nullableDate(const TYbJson &o, const char *name)
{
    return TYiBaoJiXianBan::_GetNullableDateNodeVal(text(o, name), QDate());
}

inline int nullableInt(const TYbJson &o, const char *name)
{
    return TYiBaoJiXianBan::_GetNullableIntegerNodeVal(text(o, name), 0);
}

// A number: a JSON number, or a string that reads as one; null and anything else fail.
inline Decimal number(const TYbJson &o, const char *name)
{
    const TYbJson &v = HuoQuJieDian(&o, QString::fromLatin1(name));
    if (v.isNumber() || v.isString()) {
        const QString t = v.textForm().trimmed();
        if (!t.isEmpty() && t.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0) {
            try {
                return TYiBaoJiXianBan::_GetNullableDoubleNodeVal(t, Decimal());
            } catch (const TYbJsonError &) {
            }
        }
    }
    throw TYbJsonError(QStringLiteral("节点 %1 的值 %2 不是数值").arg(QString::fromLatin1(name), v.textForm()));
}

} // namespace ybjk_jiexi
