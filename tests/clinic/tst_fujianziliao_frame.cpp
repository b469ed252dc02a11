// The attachments as the workbench shows them: import judged by content, the summary prompt,
// the importer-only summary edit, deleting under the own/other rights, the camera picture's
// name, saving a copy, and the large view.
#include "clinic/UFrame_FuJianZiLiao.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Launchers.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QBuffer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Drives the attachments frame against a database opened before each case and closed after it. A
// case stores pictures through the frame's own import or directly through dm, refreshes or selects
// a row, then checks the frame, the table and the recorded message boxes. Answers to prompts are
// queued before the call that asks for them. The frame sees changes made to usd after
// AttachToData, so a case can turn rights checking on halfway through. The large viewer is
// replaced by a counter that is shared between cases.
class TestFuJianZiLiaoFrame : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    // One folder for the whole run, not one per case: it is removed with the test object, so a
    // file written by one case is still there for the next and names should differ.
    QTemporaryDir files;
    int viewerCalls = 0;
    QString viewerText;

    // No row and a NULL both give -999, a value no count or serial number expected here can equal,
    // so a missing row fails the comparison instead of passing as 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // The format argument alone decides the encoding. That lets a case pair these bytes with a
    // file name whose extension says something else.
    static QByteArray encoded(const char *format)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, format);
        return bytes;
    }
    // The local QFile is closed on return, which flushes the bytes before the caller hands the
    // path to the frame. A file of the same name is overwritten.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Attaches patient 1 but loads no list: a case has to import a picture or click Button_ShuaXin
    // first. The frame is a local of its case and so is destroyed before cleanup() calls
    // closeApp().
    std::unique_ptr<TFrame_FuJianZiLiao> frame()
    {
        auto f = std::make_unique<TFrame_FuJianZiLiao>();
        f->resize(600, 500);
        f->AttachToData(usd, dm->RenYuan_DuQuDangAn(1, usd));
        return f;
    }

private slots:
    void initTestCase()
    {
        // Set once for all cases. It counts a call even when the picture is null, so a viewer
        // opened with nothing to show would not go unnoticed.
        TMyDataModule::DialogLaunchers().tuPianChaKan = [this](QWidget *, const TmyUserSecurityData *, const QImage &img,
                                                               const QString &text, qint64) {
            ++viewerCalls;
            viewerText = text;
            return img.isNull() ? 0 : 1;
        };
    }
    void init()
    {
        openApp();
        usd = TmyUserSecurityData();
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // rights only where a case checks them
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        // User 9 needs a row because the refusal in summaryEditAndDeleteByOwner names the
        // importer, and that name has to come from the database.
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (9, '王医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        viewerCalls = 0;
    }
    void cleanup()
    {
        closeApp();
    }

    // The first import leaves exactly one row. The refused ones after it are measured against that
    // row, so their order matters: a count of 1 shows that neither the BMP nor the cancelled
    // picture was stored.
    void importJudgedByContent()
    {
        TMessageBoxRecorder boxes;
        auto f = frame();
        QVERIFY(!f->IsListLoaded());
        const QByteArray png = encoded("PNG");
        // a PNG named .jpg is taken and stored unchanged
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 胸片 ")));
        QVERIFY(f->DaoRuTuPianWenJian(file(QStringLiteral("scan.jpg"), png)));
        // No refresh is clicked here: the import itself has to load the list and put the cursor on
        // the new row.
        QCOMPARE(f->m_list.model->rowCount(), 1);
        QCOMPARE(f->m_list.currentRow(), 0);
        QVERIFY(!f->CurrentPicture().isNull());
        const fb::DataSet r = dm->Query("SELECT ZHAIYAO, YUANSHIWENJIANMING, GUANLIANLEIXING, USERSN, BYTESIZE FROM G_FJ_A1");
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("胸片"));
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("scan.jpg"));
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("未关联"));
        QCOMPARE(r.value(0, 3).toLongLong(), qint64(1));
        QCOMPARE(r.value(0, 4).toLongLong(), qint64(png.size()));
        // a BMP named .png is refused
        QVERIFY(!f->DaoRuTuPianWenJian(file(QStringLiteral("x.png"), encoded("BMP"))));
        QCOMPARE(boxes.lastText(), QStringLiteral("软件支持JPG(JPEG)),PNG两种格式图片,不提供其他格式图片导入!"));
        // a cancelled summary stores nothing
        QVERIFY(!f->DaoRuTuPianWenJian(file(QStringLiteral("y.jpg"), encoded("JPG"))));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_FJ_A1"), 1);
        // without the import right nothing is asked
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // No right was ever put into usd, so turning the check on is enough to refuse.
        QVERIFY(!f->DaoRuTuPianWenJian(file(QStringLiteral("z.jpg"), encoded("JPG"))));
        QCOMPARE(boxes.lastText(), usd.NoPermitWarning(10940));
    }

    void cameraPictureNamedByServerTime()
    {
        TMessageBoxRecorder boxes;
        auto f = frame();
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::red);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("面部")));
        // Taken from the database server, not the local clock, because the file name is built from
        // server time and the two clocks may differ.
        const QDateTime before = dm->DBExecProc_GetDBServerDateTime();
        QVERIFY(f->DaoRuSheXiangTouTuPian(img));
        const QString name = dm->Query("SELECT YUANSHIWENJIANMING FROM G_FJ_A1").value(0, 0).toString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^摄像头_(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2})\\.JPG$")).match(name);
        QVERIFY2(m.hasMatch(), qPrintable(name));
        const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy_MM_dd_HH_mm"));
        // The name holds minutes only. Read at 10:15:50 and named 2026_01_01_10_15, it parses as
        // 10:15:00, 50 seconds earlier; 120 leaves room for that loss and for the save itself.
        QVERIFY(qAbs(at.secsTo(before)) < 120);
        QByteArray stored;
        QVERIFY(dm->BLOB_DuShuJu("SELECT FUJIANNEIRONG FROM G_FJ_A1", stored));
        QVERIFY(stored.startsWith("\xFF\xD8\xFF")); // kept as JPEG
    }

    void summaryEditAndDeleteByOwner()
    {
        TMessageBoxRecorder boxes;
        TmyUserSecurityData other;
        other.UserSN = 9;
        other.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // a colleague's import
        // Written through dm, past the frame, so that each row gets its own importer: the first
        // argument decides who that is. The returned serial number is what locate() searches for
        // later.
        const qint64 mine = dm->FuJianTuPian_ZengJia(usd, 1, encoded("PNG"), QStringLiteral("未关联"), "a.png", "我的");
        const qint64 theirs = dm->FuJianTuPian_ZengJia(other, 1, encoded("PNG"), QStringLiteral("未关联"), "b.png", "他的");
        auto f = frame();
        QTest::mouseClick(f->Button_ShuaXin, Qt::LeftButton);
        QCOMPARE(f->m_list.model->rowCount(), 2);

        QVERIFY(f->m_list.locate(QStringLiteral("LIUSHUISN"), theirs));
        f->MenuItem_XiuDingZhaiYaoClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("这是  王医生  导入的资料，不是你导入的不能修改"));
        // The refusal has to come before the prompt: a colleague's summary must not even be
        // offered for editing.
        QVERIFY(boxes.inputs.isEmpty());

        QVERIFY(f->m_list.locate(QStringLiteral("LIUSHUISN"), mine));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 复查 ")));
        f->MenuItem_XiuDingZhaiYaoClick();
        // The prompt opens with the stored summary, while the blanks around the typed one are cut
        // before it is saved.
        QCOMPARE(boxes.inputs.last().inivalue.asString(), QStringLiteral("我的"));
        QCOMPARE(dm->Query("SELECT ZHAIYAO FROM G_FJ_A1 WHERE LIUSHUISN = :S", {{"S", mine}}).value(0, 0).toString(),
                 QStringLiteral("复查"));

        // Rights count from here on. The own-delete right is granted and the other one is present
        // but false, so the same menu item must give different results depending on who imported
        // the row.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.RightsList.insert(10950, {10950, QStringLiteral("删除自己的附件"), true});
        usd.RightsList.insert(10960, {10960, QStringLiteral("删除他人的附件"), false});
        QVERIFY(f->m_list.locate(QStringLiteral("LIUSHUISN"), theirs));
        f->MenuItem_ShanChuClick();
        QCOMPARE(boxes.lastText(), usd.NoPermitWarning(10960));
        QVERIFY(f->m_list.locate(QStringLiteral("LIUSHUISN"), mine));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        f->MenuItem_ShanChuClick();
        // Only the beginning is compared because the import time follows. The new summary in it
        // shows that the list was brought up to date after the edit.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要删除该附件资料吗?\r\n摘要信息:复查\r\n导入时间:")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_FJ_A1"), 1);
        QCOMPARE(f->m_list.model->rowCount(), 1);
    }

    void saveAsAndLargeView()
    {
        TMessageBoxRecorder boxes;
        const QByteArray png = encoded("PNG");
        // The stored name carries Windows folders and a climbing part, and the summary has blanks
        // around it; both must be gone in what the frame shows further down.
        dm->FuJianTuPian_ZengJia(usd, 1, png, QStringLiteral("未关联"), "C:\\扫描\\..\\报告.PNG", " 报告 ");
        auto f = frame();
        QTest::mouseClick(f->Button_FullViewImage, Qt::LeftButton); // nothing loaded: nothing shown
        QCOMPARE(viewerCalls, 0);
        QTest::mouseClick(f->Button_ShuaXin, Qt::LeftButton);
        f->m_list.view->selectRow(0);
        QVERIFY(!f->CurrentPicture().isNull());
        QCOMPARE(f->LingCunJianYiMing(), QStringLiteral("报告.PNG")); // no folder reaches the dialog
        // The path has no extension, yet the copy is looked up as copy.png: saving adds it. Equal
        // bytes then prove that the picture is not encoded again.
        QVERIFY(f->LingCunWeiWenJian(files.filePath(QStringLiteral("copy"))));
        QFile saved(files.filePath(QStringLiteral("copy.png")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), png);
        QVERIFY(!f->LingCunWeiWenJian(files.filePath(QStringLiteral("no/such/folder/x.png"))));
        // Only the fixed beginning is compared, since the error text after it depends on the
        // system.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("另存到磁盘文件发生错误,错误信息是\r\n")));
        QTest::mouseClick(f->Button_FullViewImage, Qt::LeftButton);
        QCOMPARE(viewerCalls, 1);
        QCOMPARE(viewerText, QStringLiteral("报告"));
    }

    void baseNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "a.jpg" << "a.jpg";
        QTest::newRow("windows folders") << "C:\\x\\y\\b.png" << "b.png";
        QTest::newRow("climbing") << "../../etc/passwd" << "passwd";
        // After the last separator only \"..\" is left, which names no file, so the result is
        // empty rather than a way up the tree.
        QTest::newRow("only dots") << "x/.." << "";
    }
    void baseNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, base);
        QCOMPARE(TFuJianZiLiaoChaXun::JiChuWenJianMing(stored), base);
    }
};

QTEST_MAIN(TestFuJianZiLiaoFrame)
#include "tst_fujianziliao_frame.moc"
