/*
 * Runs a real main window against a test database and lets derived tests drive its windows through
 * the same actions a user triggers. openProgram() comes first and closeProgram() last, because
 * helpers used between them need the window, the database or the operator's shared data. The
 * patient picker is replaced by a hook that reads pickedPatient when it is asked, so a test sets
 * that field before the window needs it. Query results and PDF pages are reduced to plain strings
 * for comparing.
 */
#pragma once
// What the query-window tests share: the signed-in program on a fresh database, a few people
// and operators, the window opened from its action, rights switched on for one operator, the
// patient picker's answer, and the text of a printed page.

#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace testsupport {

class ChaXunFixture : public AppFixture {
protected:
    std::unique_ptr<TMainFrm> main;
    qint64 pickedPatient = -1; // what the patient picker answers; -1: cancelled

    void openProgram()
    {
        openApp();
        // Clears rights and rules left by an earlier test before the main window signs in with
        // this same object.
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        dbExecute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, ISLOCKED) VALUES (20, '中医科', FALSE)");
        dbExecute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN) VALUES (2, '王医生', 20)");
        dbExecute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, ISLOCKED) VALUES (3, '离职者', 20, TRUE)");
        pickedPatient = -1;
        // val2 carries a flag in and the name out: picking 7 sets val1 to 7, val2 to 病人7 and
        // returns 1, while a refusal returns 0 and leaves both alone.
        dbLaunchers().bingRen = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) -> int {
            if (ps.val2.isEmpty() || ps.val2.asBoolean() || pickedPatient < 0) // sealed archives never offered
                return 0;
            ps.val1 = pickedPatient;
            ps.val2 = QStringLiteral("病人%1").arg(pickedPatient);
            return 1;
        };
    }
    void closeProgram()
    {
        main.reset();
        // Windows released with deleteLater() must go while the database is still open; without an
        // event loop running, their deletion has to be forced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }
    void patient(qint64 id, const QString &name, const QDate &birth)
    {
        dbExecute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, AAC002, LXDZ_TXDZ) VALUES (:ID, :N, '男', :B, "
                  "'430102198005061234', '长沙市')",
                  {{"ID", id}, {"N", name}, {"B", birth.isValid() ? QVariant(QDateTime(birth, QTime(0, 0))) : QVariant()}});
    }
    QDateTime at(int daysFromToday, int hour = 9)
    {
        return QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(hour, 0));
    }

    // The window of `action` as the main window opens it; with `right` refused first when the
    // operator lacks it.
    template <class W>
    W *open(const char *action, int right)
    {
        TMessageBoxRecorder boxes;
        TmyUserSecurityData &usd = UserSecurityData();
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.RightsList[right].SHIFOUSHOUQUAN = false;
        main->Action(action)->trigger();
        // The check macros return void on failure, which this function cannot do. Inside the
        // lambda a failure is recorded and the second half still runs.
        [&] {
            QVERIFY(!main->OpenWindow(action));
            QCOMPARE(boxes.lastText(), usd.NoPermitWarning(right));
        }();
        usd.RightsList[right].SHIFOUSHOUQUAN = true;
        main->Action(action)->trigger();
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        return qobject_cast<W *>(main->OpenWindow(action));
    }

    static QStringList column(const fb::DataSet &ds, const char *field)
    {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, QLatin1String(field)).toString().trimmed();
        return out;
    }

    static QString pdfText(const report::PreparedReport &r, const QString &keepPng = QString())
    {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            return QStringLiteral("<pdftotext is not installed>");
        QTemporaryDir dir;
        const QString file = dir.filePath("doc.pdf");
        report::exportPdf(r, file);
        if (!keepPng.isEmpty())
            QProcess::execute("pdftoppm", {"-r", "60", "-png", "-singlefile", file, keepPng});
        QProcess p;
        p.start(pdftotext, {file, "-"});
        p.waitForFinished(30000);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Line breaks and gaps from pdftotext depend on the layout, so expected texts must be
        // written without any white space.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        return text;
    }
};

} // namespace testsupport
