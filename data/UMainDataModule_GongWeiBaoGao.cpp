// Public-health report forms: each report is one wide row of G_CRBBGK (infectious-disease card)
// or G_YPBLFYBGB (adverse drug reaction report), replaced as a whole by every save.
#include "UMainDataModule.h"
#include "data/UMainDataModule_Records_GongWeiBaoGao.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

// Thrown by the save when the row still exists but its R_LASTMODIFYTIME differs from the one the
// caller holds.
const QString TMyDataModule::GongWeiBaoGao_YiBianGengText =
    QStringLiteral("该报告已被其他工作站修改过,本次保存未执行。\r\n请重新打开该报告核对后再修改保存。");

namespace {
// Table names are pasted into the SQL text, where no parameter can stand, so only these two exact
// spellings pass.
bool isReportTable(const QString &table)
{
    return table == QLatin1String("G_CRBBGK") || table == QLatin1String("G_YPBLFYBGB");
}

// Each form is kept under its own right.
int reportRight(const QString &table)
{
    // Any name but G_CRBBGK gets the drug reaction right, so callers check isReportTable first.
    return table == QLatin1String("G_CRBBGK") ? Right::InfectiousDiseaseCard : Right::DrugReactionReport;
}

// Column names are the program's own, never typed: anything else is a caller's fault.
bool isColumnName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    return re.match(name).hasMatch();
}
} // namespace

// Saves by deleting the old row and inserting a full new one; a negative LIUSHUISN marks a new
// report. A bad table or column name returns false before any database work.
bool TMyDataModule::GongWeiBaoGao_BaoCun(const TmyUserSecurityData &usd, const QString &table, _GongWeiBaoGaoRec &rec)
{
    if (!isReportTable(table))
        return false;
    // Listing the three managed columns first makes the duplicate check below also refuse them as
    // caller fields.
    QStringList columns{QStringLiteral("LIUSHUISN"), QStringLiteral("R_GUID"), QStringLiteral("R_LASTMODIFYTIME")};
    QStringList values{QStringLiteral(":LIUSHUISN"), QStringLiteral(":R_GUID"), QStringLiteral("FUN_NOW()")};
    fb::Params params;
    for (const auto &f : rec.ZiDuan) {
        if (!isColumnName(f.first) || columns.contains(f.first))
            return false;
        columns << f.first;
        // A field named ABC adds ABC to the columns and :ABC to the values, bound under the same
        // name.
        values << QLatin1Char(':') + f.first;
        params.insert(f.first, f.second);
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));

    // Work on copies, so rec keeps its old key and version if the operation fails.
    qint64 key = rec.LIUSHUISN;
    QString guid = rec.R_GUID.trimmed();
    QDateTime version;
    const bool ok = RunOperation([&] {
        RequireRight(usd, reportRight(table));
        if (key < 0) {
            key = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
            guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        } else {
            const fb::Params k{{QStringLiteral("K"), key}, {QStringLiteral("V"), rec.R_LASTMODIFYTIME}};
            // The version in the condition lets the delete hit only the row as the caller loaded
            // it.
            const qint64 gone = Execute(
                QStringLiteral("DELETE FROM %1 WHERE LIUSHUISN = :K AND R_LASTMODIFYTIME = :V").arg(table), k);
            // No row deleted means either a changed version or a missing row. Only the first stops
            // the save; a missing report is inserted again under its old key and R_GUID.
            if (gone == 0) {
                const fb::DataSet still = Query(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LIUSHUISN = :K").arg(table),
                    {{QStringLiteral("K"), key}});
                if (still.value(0, 0).toLongLong() > 0)
                    throw OperationError(GongWeiBaoGao_YiBianGengText);
            }
        }
        params.insert(QStringLiteral("LIUSHUISN"), key);
        params.insert(QStringLiteral("R_GUID"), guid);
        ExpectRows(Execute(insert, params), 1);
        // The time was set by FUN_NOW() in the insert, so it is read back for the next save to
        // match.
        const fb::DataSet v = Query(QStringLiteral("SELECT R_LASTMODIFYTIME FROM %1 WHERE LIUSHUISN = :K").arg(table),
                                    {{QStringLiteral("K"), key}});
        version = v.value(0, 0).toDateTime();
    });
    if (ok) {
        rec.LIUSHUISN = key;
        rec.R_GUID = guid;
        rec.R_LASTMODIFYTIME = version;
    }
    return ok;
}

bool TMyDataModule::GongWeiBaoGao_ShanChu(const TmyUserSecurityData &usd, const QString &table, qint64 liushuisn)
{
    if (!isReportTable(table))
        return false;
    return RunOperation([&] {
        RequireRight(usd, reportRight(table));
        // The row count is not checked, so a report already gone raises no error here.
        Execute(QStringLiteral("DELETE FROM %1 WHERE LIUSHUISN = :K").arg(table), {{QStringLiteral("K"), liushuisn}});
    });
}
