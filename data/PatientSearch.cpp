#include "PatientSearch.h"

#include "core/UzqkFunPack_Text.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"

namespace {
using P = fb::Params;

// A searched column holds at most 100 characters: a longer text cannot be in any of them.
constexpr int kMaxText = 100;
// Terms are suffixes cut to this many characters (the width of G_JCXXB_JSC.JSC).
constexpr int kTermWidth = 16;
// Terms are read in list order by their first one to this many characters (the indexes
// IX_G_JCXXB_JSC_L1 to _L4).
constexpr int kGramWidth = 4;

const QString kColumns = QStringLiteral(
    "P.AAC001, P.AAC002, P.AAC003, P.XB, P.CSRQ, P.LXDZ_TXDZ, P.ISLOCKED, P.JSM, P.BM1, P.BM2, P.CARD_HYK, "
    "P.LXDH, P.ZUIJINJIUZHENSHIJIAN, P.JIANKANGWENTI, COALESCE(M.HUIYUANZHUANGTAI, FALSE) AS HUIYUANZHUANGTAI");
const QString kMembership = QStringLiteral(" LEFT JOIN G_JCXXB_A3 M ON M.AAC001 = P.AAC001 ");
const QString kByName = QStringLiteral(" ORDER BY P.AAC003, P.AAC001");

QString sealedCondition(bool withSealed)
{
    return withSealed ? QStringLiteral("TRUE") : QStringLiteral("P.ISLOCKED = FALSE");
}

// "Any searched column contains :T" (exact substring, no pattern characters to escape).
QString containsT(bool withPhone)
{
    QStringList any;
    for (const char *col : {"P.AAC002", "P.AAC003", "P.CARD_SBK", "P.CARD_HYK", "P.BM1", "P.BM2"})
        any << QStringLiteral("POSITION(CAST(:T AS VARCHAR(100)) IN %1) > 0").arg(QLatin1String(col));
    any << QStringLiteral("POSITION(UPPER(CAST(:T AS VARCHAR(100))) IN UPPER(P.JSM)) > 0");
    if (withPhone)
        any << QStringLiteral("POSITION(CAST(:T AS VARCHAR(100)) IN P.LXDH) > 0");
    return QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}
const QString kContainsT = containsT(true);

// Patients whose search code starts with :T, cut in list order: for one or two letters a walk
// of the name-ordered index of that prefix, for more the few codes starting so.
QString codeStarts(const QString &selectWhere, int length)
{
    if (length > 2)
        return selectWhere + QStringLiteral("UPPER(P.JSM) STARTING WITH UPPER(CAST(:T AS VARCHAR(100)))") + kByName;
    const QString key = QStringLiteral("(UPPER(LEFT(P.JSM, %1)) || ASCII_CHAR(1) || P.AAC003 || ASCII_CHAR(1) || "
                                       "LPAD(P.AAC001, 19, '0'))")
                            .arg(length);
    return selectWhere + key + QStringLiteral(" STARTING WITH UPPER(CAST(:T AS VARCHAR(2))) || ASCII_CHAR(1) ORDER BY ") +
           key;
}

QString firstRows(int cap)
{
    return QStringLiteral("SELECT FIRST %1 ").arg(qMax(0, cap));
}
} // namespace

fb::DataSet PatientSearch::recent(bool withSealed)
{
    return dataaccess::query(m_dm, QStringLiteral("SELECT * FROM (SELECT FIRST %1 %2 FROM G_JCXXB P%3WHERE %4 "
                                     "ORDER BY P.ZUIJINJIUZHENSHIJIAN DESC) ORDER BY AAC003, AAC001")
                          .arg(kRecentRows)
                          .arg(kColumns, kMembership, sealedCondition(withSealed)));
}

fb::DataSet PatientSearch::lastSeen(bool withSealed, int rows)
{
    return dataaccess::query(m_dm, QStringLiteral("SELECT FIRST %1 %2 FROM G_JCXXB P%3WHERE %4 "
                                     "ORDER BY P.ZUIJINJIUZHENSHIJIAN DESC")
                          .arg(qMax(0, rows))
                          .arg(kColumns, kMembership, sealedCondition(withSealed)));
}

// The result's columns with no row. A constant FALSE would still read every patient; the key
// lookup of a number no patient has reads none.
static QString nobody()
{
    return QStringLiteral("SELECT %1 FROM G_JCXXB P%2WHERE P.AAC001 IS NULL").arg(kColumns, kMembership);
}

fb::DataSet PatientSearch::scan(const QString &code, bool withSealed)
{
    if (code.isEmpty()) // no card is blank: an empty scan finds nobody
        return dataaccess::query(m_dm, nobody());
    return dataaccess::query(m_dm, QStringLiteral("SELECT %1 FROM G_JCXXB P%2WHERE %3 AND (P.CARD_HYK = CAST(:C AS VARCHAR(100)) "
                                     "OR P.BM1 = CAST(:C AS VARCHAR(100)))%4")
                          .arg(kColumns, kMembership, sealedCondition(withSealed), kByName),
                      P{{"C", code.left(kMaxText)}});
}

fb::DataSet PatientSearch::contains(const QString &text, bool withSealed, int cap)
{
    m_lastPath = Path::None;
    const QString sealed = sealedCondition(withSealed);
    if (text.isEmpty())
        return dataaccess::query(m_dm, firstRows(cap) + kColumns + QStringLiteral(" FROM G_JCXXB P") + kMembership +
                          QStringLiteral("WHERE ") + sealed + kByName);
    if (text.size() > kMaxText)
        return dataaccess::query(m_dm, nobody());

    // A patient contains the text where his name or search code starts with it, or where one of
    // his terms starts with it (in its own case for every column, in upper case for the search
    // code). Those three lists are each cut in list order, then joined into the first `cap`.
    const QList<uint> chars = text.toUcs4();
    const bool caseMatters = text.toUpper() != text;
    const QString where = QStringLiteral(" WHERE ") + sealed + QStringLiteral(" AND ");
    const QString first = firstRows(cap) + QStringLiteral("P.AAC003, P.AAC001");
    P params{{"T", text}};
    QString fromTerms;
    if (chars.size() <= kGramWidth) {
        // A short text is the first characters of its terms: they are read in list order.
        m_lastPath = Path::Grams;
        fromTerms = termsInListOrder(text, chars.size(), caseMatters, withSealed, false, cap);
    } else {
        const QString key = text.left(kTermWidth);
        const P k{{"K", key}};
        // Up to m_termPathLimit term rows starting with the text are read and sorted by name; beyond
        // it the text is common inside the values (a birth year, a phone's digits), and the terms of
        // its first characters, read in list order, meet the patients containing it soonest.
        qint64 hits = dataaccess::query(m_dm, QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM G_JCXXB_JSC S "
                                                "WHERE S.JSC STARTING WITH CAST(:K AS VARCHAR(16)) ORDER BY S.JSC)")
                                     .arg(m_termPathLimit + 1),
                                 k)
                          .value(0, 0)
                          .toLongLong();
        if (caseMatters && hits <= m_termPathLimit)
            hits += dataaccess::query(m_dm, QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM G_JCXXB_JSC S "
                                              "WHERE S.JSC STARTING WITH UPPER(CAST(:K AS VARCHAR(16))) AND S.ZD = 7 "
                                              "ORDER BY S.JSC)")
                                       .arg(m_termPathLimit + 1),
                                   k)
                        .value(0, 0)
                        .toLongLong();
        if (hits > m_termPathLimit) {
            m_lastPath = Path::Grams;
            const QString gram = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), kGramWidth);
            fromTerms = termsInListOrder(gram, kGramWidth, caseMatters, withSealed, true, cap, text);
        } else {
            // Selective: the candidates are read through the term index and sorted by name. Only the
            // keys (name, number) go through the sorts: the shown columns (a long health note among
            // them) are read for the `cap` rows kept, not copied through four sorts for every one.
            m_lastPath = Path::Terms;
            const QString terms = caseMatters ? QStringLiteral("S.JSC STARTING WITH CAST(:K AS VARCHAR(16)) OR (S.ZD = 7 "
                                                               "AND S.JSC STARTING WITH UPPER(CAST(:K AS VARCHAR(16))))")
                                              : QStringLiteral("S.JSC STARTING WITH CAST(:K AS VARCHAR(16))");
            // A term is a piece of its column as the search compares it (the search code upper-cased):
            // one starting with the whole text is a match, and only a text longer than a term needs
            // its candidates checked against the patient's columns.
            fromTerms = first + QStringLiteral(" FROM (SELECT DISTINCT S.AAC001 FROM G_JCXXB_JSC S WHERE ") + terms +
                        QStringLiteral(") T JOIN G_JCXXB P ON P.AAC001 = T.AAC001") + where +
                        (key == text ? QStringLiteral("TRUE") : kContainsT) + kByName;
            params.insert(QStringLiteral("K"), key);
        }
    }

    const QString nameStarts = first + QStringLiteral(" FROM G_JCXXB P") + where +
                               QStringLiteral("P.AAC003 STARTING WITH CAST(:T AS VARCHAR(100))") + kByName;
    const QString union_ =
        QStringLiteral("SELECT %1 FROM (SELECT FIRST %2 K.AAC001 FROM (SELECT * FROM (%3) UNION SELECT * FROM (%4) "
                       "UNION SELECT * FROM (%5)) K ORDER BY K.AAC003, K.AAC001) I JOIN G_JCXXB P ON P.AAC001 = I.AAC001%6"
                       "ORDER BY P.AAC003, P.AAC001")
            .arg(kColumns)
            .arg(qMax(0, cap))
            .arg(nameStarts, codeStarts(first + QStringLiteral(" FROM G_JCXXB P") + where, chars.size()), fromTerms,
                 kMembership);
    return dataaccess::query(m_dm, union_, params);
}

QString PatientSearch::termsInListOrder(const QString &gram, int length, bool caseMatters, bool withSealed,
                                        bool check, int cap, const QString &text)
{
    // The index key of terms starting with `length` characters, written as the index has it.
    const QString key = QStringLiteral("(LEFT(S.JSC, %1) || ASCII_CHAR(1) || S.AAC003 || ASCII_CHAR(1) || "
                                       "LPAD(S.AAC001, 19, '0'))")
                            .arg(length);
    QString patient;
    P params{{"G", gram}};
    if (check) {
        patient = QStringLiteral(" AND EXISTS (SELECT 1 FROM G_JCXXB P WHERE P.AAC001 = S.AAC001 AND %1 AND %2)")
                      .arg(sealedCondition(withSealed), kContainsT);
        params.insert(QStringLiteral("T"), text);
    } else if (!withSealed) {
        patient = QStringLiteral(" AND EXISTS (SELECT 1 FROM G_JCXXB P WHERE P.AAC001 = S.AAC001 AND P.ISLOCKED = FALSE)");
    }
    QStringList ids;
    auto walk = [&](const QString &starts, const QString &also) {
        // A patient has a row for every place the characters stand in his columns: the rows of one
        // patient come together in this order, and a few more rows than the page are read until it
        // has `cap` patients or the terms end.
        QStringList found;
        for (qint64 rows = 2 * qint64(cap) + 16;; rows *= 4) {
            const fb::DataSet ds = dataaccess::query(m_dm, QStringLiteral("SELECT FIRST %1 S.AAC001 FROM G_JCXXB_JSC S WHERE %2 "
                                                             "STARTING WITH %3 || ASCII_CHAR(1)%4%5 ORDER BY %2")
                                                  .arg(rows)
                                                  .arg(key, starts, also, patient),
                                              params);
            found.clear();
            for (int r = 0; r < ds.rowCount() && found.size() < cap; ++r) {
                const QString id = ds.value(r, 0).toString();
                if (found.isEmpty() || found.last() != id)
                    found << id;
            }
            if (found.size() >= cap || ds.rowCount() < rows)
                break;
        }
        ids << found;
    };
    if (cap > 0) {
        walk(QStringLiteral("CAST(:G AS VARCHAR(4))"), QString());
        if (caseMatters) // the search code's terms are upper case
            walk(QStringLiteral("UPPER(CAST(:G AS VARCHAR(4)))"), QStringLiteral(" AND S.ZD = 7"));
    }
    // No patient: a constant FALSE over G_JCXXB would still read every row of it.
    if (ids.isEmpty())
        return QStringLiteral("SELECT CAST(NULL AS VARCHAR(100)) AS AAC003, CAST(NULL AS BIGINT) AS AAC001 "
                              "FROM RDB$DATABASE WHERE FALSE");
    // the numbers come from the database, never from what was typed
    return QStringLiteral("SELECT P.AAC003, P.AAC001 FROM G_JCXXB P WHERE P.AAC001 IN (%1)").arg(ids.join(u','));
}

fb::DataSet PatientSearch::plainContains(const QString &text, bool withSealed, int cap)
{
    QString where = sealedCondition(withSealed);
    P p;
    if (!text.isEmpty()) {
        QStringList any;
        for (const char *col : {"P.AAC002", "P.AAC003", "P.CARD_SBK", "P.CARD_HYK", "P.BM1", "P.BM2", "P.LXDH"})
            any << TzqkFunPack_Text::LikeCondition(QLatin1String(col), QStringLiteral("PAT"));
        any << TzqkFunPack_Text::LikeCondition(QStringLiteral("UPPER(P.JSM)"), QStringLiteral("PATU"));
        where += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
        p.insert(QStringLiteral("PATU"), TzqkFunPack_Text::LikeContainsPattern(text.toUpper()));
        p.insert(QStringLiteral("PAT"), TzqkFunPack_Text::LikeContainsPattern(text));
    }
    return dataaccess::query(m_dm, firstRows(cap) + kColumns + QStringLiteral(" FROM G_JCXXB P") + kMembership +
                          QStringLiteral("WHERE ") + where + kByName,
                      p);
}

QString PatientSearch::containsCondition(const QString &text, bool withPhone, fb::Params &params)
{
    if (text.isEmpty())
        return QStringLiteral("TRUE");
    if (text.size() > kMaxText)
        return QStringLiteral("FALSE");
    params.insert(QStringLiteral("T"), text);
    return containsT(withPhone);
}

fb::DataSet PatientSearch::withAgeColumn(fb::DataSet rows)
{
    fb::Field text;
    text.type = fb::FieldType::String;
    text.name = QStringLiteral("NIANLING");
    const int age = rows.addField(text);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QVariant birth = rows.value(r, QStringLiteral("CSRQ"));
        if (birth.isValid())
            rows.setValue(r, age, TzqkFunPack::zqkConvertBirthdayToAge(birth.toDateTime().date()));
    }
    return rows;
}
