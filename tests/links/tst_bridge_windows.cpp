// The bridge window and the TV content window as their user meets them: allowing, refusing
// and closing start and stop the bridge that a TV app of our own reads through; the display
// settings, the scrolling texts and pictures and the upgrade package, with every refusal.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack_Text.h"
#include "links/UAnZhuoLianJieQiaoChengXuFrm.h"
#include "links/UAnZhuoTVZhanShiPingGuanHuFrm.h"
#include "links/UBridgeFrame.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FakeBridgeApp.h"

#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Drives two windows with clicks and typed text, then judges the outcome by the recorded message
// boxes, the database, the window's own state and, for the bridge, a fake app connected over a
// socket. A main window is built before each test and torn down after it, and openWindow, one and
// file serve the tests from there. The listening port, the address list and the file chooser are
// static hooks on the window classes, so a value set in one test stays in force until it is
// replaced.
class TestBridgeWindows : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // Lives as long as the test object, so the written files stay readable through all data rows
    // and are removed at the end.
    QTemporaryDir files;

    // Triggers the menu action as a user would, then asks the main window for the window under the
    // same action name. The cast gives null when the window is of another class than W.
    template <class W> W *openWindow(const char *action)
    {
        main->Action(action)->trigger();
        return qobject_cast<W *>(main->OpenWindow(action));
    }
    // Returns the first column of the first row, or an invalid QVariant when the query finds
    // nothing. An invalid value converts to 0 or an empty string, so a check for 0 alone cannot
    // tell a missing row from a stored zero.
    QVariant one(const QString &sql)
    {
        const fb::DataSet ds = dbQuery(sql);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    // The QFile is closed as the function returns, so the bytes are on disk before a window reads
    // them. WriteOnly truncates, which lets several tests reuse a name such as tv.apk.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Encodes one small red picture in memory. The caller picks the format separately from the
    // file name, so content and extension can be made to disagree.
    static QByteArray image(const char *format)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, format);
        return b;
    }
    // Builds a zip with a single entry whose content is just the word manifest. The packages
    // differ in entry name only, so the accepted and refused cases show that the name of the entry
    // decides.
    static QByteArray zipWith(const QString &entry)
    {
        QByteArray zip, content("manifest");
        QBuffer z(&zip), c(&content);
        z.open(QIODevice::ReadWrite);
        c.open(QIODevice::ReadOnly);
        QString err;
        TzqkFunPack_Text::ZipSingleIntoStream(&z, &c, entry, err);
        return zip;
    }
    // Replaces the file dialog with a fixed answer. The path is captured by value because the
    // lambda is called long after this function has returned.
    static void choose(const QString &path)
    {
        TAnZhuoTVZhanShiPingGuanHuFrm::FileChooser() = [path](QWidget *, const QString &, const QString &) { return path; };
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
        // Port 0 lets the system pick a free port, so a run cannot clash with a port in use. Tests
        // must therefore ask the running server for its port.
        TAnZhuoLianJieQiaoChengXuFrm::ListenPort() = 0;
    }
    void init()
    {
        openApp();
        // Clears the user data left by the previous test before the main window is built, so the
        // sign-in check below cannot pass on old data.
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
    }
    void cleanup()
    {
        main.reset();
        // Windows closed with a deferred delete are still pending here, as no event loop has run
        // for them. They must be gone before closeApp takes away what they work on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // ---- bridge window ----

    void bridgeStartsAndStopsWithTheChoice()
    {
        TMessageBoxRecorder boxes;
        // QPointer becomes null when the window is destroyed, which the end of this test relies
        // on.
        QPointer<TAnZhuoLianJieQiaoChengXuFrm> w = openWindow<TAnZhuoLianJieQiaoChengXuFrm>("Action_AnZhuoSheBeiLianJieQiao");
        QVERIFY(w);
        QVERIFY(!w->RadioButton_LianJie->isChecked() && !w->RadioButton_DuanKai->isChecked());
        QVERIFY(!w->m_ServerContainer->IsRunning());
        QVERIFY(w->Label_APP_ControlInfo->text().contains("排队叫号展示屏APP版本 Ver 523 -- Ver 523"));
        // the password travels the network as it is typed: the window says not to use it elsewhere
        const QList<QLabel *> labels = w->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel *l) {
            return l->text() == QStringLiteral("注意: 连接桥密码在局域网中以明文传输，请使用只用于连接桥的密码，不要与其他系统或账号的密码相同。");
        }));
        // Adds loopback only when the list lacks it, because setCurrentText on a non-editable
        // combo box ignores text that is not in the list. The fake app connects to this address.
        if (w->ComboBox_SelfIPList->findText("127.0.0.1") < 0)
            w->ComboBox_SelfIPList->addItem("127.0.0.1");
        w->ComboBox_SelfIPList->setCurrentText("127.0.0.1");

        // no account yet: the bridge does not start
        QTest::mouseClick(w->RadioButton_LianJie, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("尚未设置连接桥的用户名和密码，不能启动连接桥!"));
        QVERIFY(!w->m_ServerContainer->IsRunning());
        // A refused start moves the choice to disconnected, although neither button was checked
        // when the window opened.
        QVERIFY(w->RadioButton_DuanKai->isChecked());

        // a short password is refused at the field, a generated one is kept sealed
        QTest::keyClicks(w->Edit_YongHuMing, "tvbox");
        w->Edit_MiMa->setText("short");
        QTest::mouseClick(w->Button_BaoCunZhangHao, Qt::LeftButton);
        QVERIFY(boxes.lastBalloon().contains("12"));
        QTest::mouseClick(w->Button_ShengChengMiMa, Qt::LeftButton);
        const QString password = w->Edit_MiMa->text();
        QCOMPARE(password.size(), 24);
        QTest::mouseClick(w->Button_BaoCunZhangHao, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Reading the entry back gives the plain password, which would also hold for an
        // unprotected entry. The next check is what proves that it is stored sealed.
        QCOMPARE(ini->ReadParamEntryString(TServerContainer1::SettingPassword).asString(), password);
        QVERIFY(TIniCfgDataModule::IsProtectedEntry(TServerContainer1::SettingPassword));

        QTest::mouseClick(w->RadioButton_LianJie, Qt::LeftButton);
        QVERIFY(w->m_ServerContainer->IsRunning());
        // Read only after the start, since the port is chosen then. The second start below may get
        // another one, so it is asked for again there.
        const quint16 port = w->m_ServerContainer->Port();
        testsupport::FakeBridgeApp tv;
        QVERIFY(tv.connectTo("127.0.0.1", port));
        QVERIFY(tv.login("tvbox", password));
        QJsonObject ds;
        QVERIFY(tv.dataSet("tv.settings", {}, ds));
        QCOMPARE(ds.value("rows").toArray().size(), 1);

        QTest::mouseClick(w->RadioButton_DuanKai, Qt::LeftButton);
        QVERIFY(!w->m_ServerContainer->IsRunning());
        // Stopping must also drop apps that are already connected. The close arrives over the
        // socket, hence the wait of up to 3000 ms.
        QVERIFY(tv.closedWithin(3000));

        QTest::mouseClick(w->RadioButton_LianJie, Qt::LeftButton);
        QVERIFY(w->m_ServerContainer->IsRunning());
        testsupport::FakeBridgeApp phone;
        QVERIFY(phone.connectTo("127.0.0.1", w->m_ServerContainer->Port()));
        QVERIFY(phone.login("tvbox", password));
        QTest::mouseClick(w->Button1, Qt::LeftButton); // "关闭连接桥"
        // The window is deleted through a posted event, so it is delivered by hand before checking
        // that the pointer is null. The phone's connection then shows that the bridge ended with
        // its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(phone.closedWithin(3000));
    }

    // devices cannot reach 127.0.0.1: the first network address is chosen, and the window
    // says so when loopback is all there is or is chosen
    void bridgeOffersTheNetworkAddress_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("warned");
        QTest::newRow("loopback listed first") << QStringList{"127.0.0.1", "192.168.3.9", "10.0.0.1"} << "192.168.3.9" << false;
        QTest::newRow("loopback only") << QStringList{"127.0.0.1"} << "127.0.0.1" << true;
        QTest::newRow("no address") << QStringList{} << "" << true;
    }
    void bridgeOffersTheNetworkAddress()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, chosen);
        QFETCH(bool, warned);
        const auto real = TAnZhuoLianJieQiaoChengXuFrm::LocalAddresses();
        TAnZhuoLianJieQiaoChengXuFrm::LocalAddresses() = [addresses] { return addresses; };
        QPointer<TAnZhuoLianJieQiaoChengXuFrm> w = openWindow<TAnZhuoLianJieQiaoChengXuFrm>("Action_AnZhuoSheBeiLianJieQiao");
        // Restored before the first check, because a failing QVERIFY returns at once and would
        // leave the fake list in place for later tests. The window has to read the list while it
        // opens.
        TAnZhuoLianJieQiaoChengXuFrm::LocalAddresses() = real;
        QVERIFY(w);
        QCOMPARE(w->ComboBox_SelfIPList->currentText(), chosen);
        QCOMPARE(w->Label_ZhuangTai->text().contains(QStringLiteral("注意")), warned);
        if (!addresses.isEmpty()) {
            // Index 0 is loopback in both rows that have addresses. A new row starting with
            // another address would need a different expectation here.
            w->ComboBox_SelfIPList->setCurrentIndex(0); // the operator may still choose loopback
            QVERIFY(w->Label_ZhuangTai->text().contains(QStringLiteral("127.0.0.1 是本机回环地址")));
        }
        w->close();
    }

    // ---- TV content window ----

    void settingsLoadAndSave()
    {
        // Neither text matches a radio button, so the window must open with none checked. The
        // colour 16711680 is 0x00FF0000, which is full red with alpha 0.
        dbExecute("UPDATE G_AM01 SET AM01A3_ZHANSHIPING_FANGSHI = ' 其他 ', AM01A3_ZHANSHIPING_JIAOHAO_XM = '?', "
                  "AM01A3_ZHANSHIPING_JIAOHAO_YS = 16711680, AM01A2_1 = 1, AM01A2_2 = 2");
        TMessageBoxRecorder boxes;
        auto *w = openWindow<TAnZhuoTVZhanShiPingGuanHuFrm>("Action_AnZhuoTVAPPZhanShiPingGuanHu");
        QVERIFY(w);
        QVERIFY(!w->RadioButton_ZhanShiPing_GuaHaoPaiDui->isChecked() && !w->RadioButton_ZhanShiPing_WenZi->isChecked() &&
                !w->RadioButton_ZhanShiPing_TuPian->isChecked());
        QVERIFY(!w->RadioButton_XianShi->isChecked() && !w->RadioButton_MoHu->isChecked());
        QCOMPARE(w->ComboColorBox_JiaoHao_YanSe->colour(), QColor(255, 0, 0, 255)); // alpha 00 shown opaque
        w->NumberBox_JiaoHao_ZiHao->setValue(40);
        w->Edit_ZhanShiPing_JIaoHao_1->setText("请按顺序就诊");
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Saving without a choice writes the defaults, replacing the unknown values set at the
        // start.
        QCOMPARE(one("SELECT AM01A3_ZHANSHIPING_FANGSHI FROM G_AM01").toString(), QStringLiteral("宣传文字"));
        QCOMPARE(one("SELECT AM01A3_ZHANSHIPING_JIAOHAO_XM FROM G_AM01").toString(), QStringLiteral("显示"));
        QCOMPARE(one("SELECT AM01A3_ZHANSHIPING_JIAOHAO_ZH FROM G_AM01").toInt(), 40);
        // Opaque red is 0xFFFF0000, or 4294901760, which does not fit a signed 32-bit integer.
        // That is why both sides are compared as 64-bit values.
        QCOMPARE(one("SELECT AM01A3_ZHANSHIPING_JIAOHAO_YS FROM G_AM01").toLongLong(), qint64(0xFFFF0000u));
        // The row started with 1 and 2. Saving overwrites both with 523, the number the bridge
        // window shows in its version label.
        QCOMPARE(one("SELECT AM01A2_1 FROM G_AM01").toInt(), 523);
        QCOMPARE(one("SELECT AM01A2_2 FROM G_AM01").toInt(), 523);

        QTest::mouseClick(w->RadioButton_MoHu, Qt::LeftButton);
        QTest::mouseClick(w->RadioButton_ZhanShiPing_TuPian, Qt::LeftButton);
        // Choosing pictures as the display mode also brings the picture tab to the front.
        QCOMPARE(w->TabControl->currentIndex(), 2);
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(one("SELECT AM01A3_ZHANSHIPING_FANGSHI FROM G_AM01").toString(), QStringLiteral("宣传图片"));
        QCOMPARE(one("SELECT AM01A3_ZHANSHIPING_JIAOHAO_XM FROM G_AM01").toString(), QStringLiteral("模糊"));

        // nothing written is reported as a failure, and the window keeps what was typed
        dbExecute("DELETE FROM G_AM01");
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("操作失败!")));
        QCOMPARE(w->Edit_ZhanShiPing_JIaoHao_1->text(), QStringLiteral("请按顺序就诊"));
        w->close();
    }

    void scrollingTexts()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow<TAnZhuoTVZhanShiPingGuanHuFrm>("Action_AnZhuoTVAPPZhanShiPingGuanHu");
        w->TabControl->setCurrentIndex(1);
        QTest::mouseClick(w->Button_JiaRuWenZi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("请先输入要滚动显示的文字"));
        // One character over the limit of 300 that the balloon names. The count below shows that
        // neither refused attempt stored a row.
        w->Memo_ZhanShiPing_WenZi->setPlainText(QString(301, QChar(u'字')));
        QTest::mouseClick(w->Button_JiaRuWenZi, Qt::LeftButton);
        QVERIFY(boxes.lastBalloon().contains("300"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_AM01_A2").toInt(), 0);

        // The trailing spaces must not reach the database: the query below expects the text
        // without them.
        w->Memo_ZhanShiPing_WenZi->setPlainText("欢迎光临  ");
        QTest::mouseClick(w->Button_JiaRuWenZi, Qt::LeftButton);
        w->Memo_ZhanShiPing_WenZi->setPlainText("节假日照常门诊");
        QTest::mouseClick(w->Button_JiaRuWenZi, Qt::LeftButton);
        QCOMPARE(w->FDQuery_WenZi.model->rowCount(), 2);
        QCOMPARE(w->FDQuery_WenZi.text(w->FDQuery_WenZi.currentRow(), "SHUNXUHAO"), QStringLiteral("2")); // the new one
        QCOMPARE(one("SELECT ZHANSHIPING_WENZI FROM G_AM01_A2 ORDER BY MINGXIJILUSN FETCH FIRST 1 ROWS ONLY").toString(),
                 QStringLiteral("欢迎光临"));

        w->FDQuery_WenZi.view->selectRow(0);
        QCOMPARE(w->Memo_ZhanShiPing_WenZi->toPlainText(), QStringLiteral("欢迎光临"));
        dbExecute("DELETE FROM G_AM01_A2 WHERE ZHANSHIPING_WENZI = '欢迎光临'"); // removed elsewhere meanwhile
        QTest::mouseClick(w->Button_TiChuWenZi, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作失败!"));
        // The failed removal also refreshes the list, so it drops from two rows to the one that
        // still exists.
        QCOMPARE(w->FDQuery_WenZi.model->rowCount(), 1);
        w->FDQuery_WenZi.view->selectRow(0);
        QTest::mouseClick(w->Button_TiChuWenZi, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_AM01_A2").toInt(), 0);
        w->close();
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QByteArray jpg = image("JPG");
        // the same picture without its JFIF header: it starts FF D8 FF DB
        const int app0 = (quint8(jpg.at(4)) << 8) | quint8(jpg.at(5));
        const QByteArray bare = jpg.left(2) + jpg.mid(4 + app0);
        const QString format = QStringLiteral("软件支持JPG(JPEG)),PNG两种格式图片,不提供其他格式图片导入!");
        QTest::newRow("png") << "a.png" << image("PNG") << "";
        // Content may disagree with the extension as long as both are supported kinds. Below, BMP
        // and GIF content is refused by format whatever the name says, while unrecognisable bytes
        // under a supported name fail later with the save error.
        QTest::newRow("png named .jpg") << "b.jpg" << image("PNG") << "";
        QTest::newRow("jpeg named .JPEG") << "c.JPEG" << jpg << "";
        QTest::newRow("jpeg FF D8 FF DB named .jpeg") << "d.jpeg" << bare << "";
        QTest::newRow("bmp named .png") << "e.png" << image("BMP") << format;
        // The length is given because the data contains zero bytes. Without it the array would end
        // after the seventh byte.
        QTest::newRow("gif named .jpg") << "f.jpg" << QByteArray("GIF89a\x01\x00\x01\x00", 10) << format;
        QTest::newRow("text named .txt") << "g.txt" << QByteArray("hello") << format;
        // The signature and the header chunk take the first 33 bytes and survive the cut, so the
        // file is still recognisable as PNG but has no picture data to decode.
        QTest::newRow("png that does not decode") << "h.png" << image("PNG").left(40) << "保存选择的图片文件错误";
        QTest::newRow("garbage named .jpg") << "i.jpg" << QByteArray("not a picture") << "保存选择的图片文件错误";
    }
    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TMessageBoxRecorder boxes;
        auto *w = openWindow<TAnZhuoTVZhanShiPingGuanHuFrm>("Action_AnZhuoTVAPPZhanShiPingGuanHu");
        w->TabControl->setCurrentIndex(2);
        choose(file(name, bytes));
        QTest::mouseClick(w->Button_ZhanShiPing_JiaRuTuPian, Qt::LeftButton);
        if (message.isEmpty()) {
            QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
            QCOMPARE(one("SELECT ZHANSHIPING_TUPIAN FROM G_AM01_A1").toByteArray(), bytes); // stored unchanged
            QCOMPARE(w->FDQuery_TuPian.currentRow(), 0);
            QVERIFY(!w->Image_TuPian->pixmap().isNull());
            QTest::mouseClick(w->Button_ZhanShiPing_TiChuTuPian, Qt::LeftButton);
            QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        } else {
            // Only the start is compared, so the window may add details. The full text is printed
            // on failure.
            QVERIFY2(boxes.lastText().startsWith(message), qPrintable(boxes.lastText()));
        }
        // Holds on both paths: an accepted picture has just been removed again, and a refused one
        // must never have been stored.
        QCOMPARE(one("SELECT COUNT(*) FROM G_AM01_A1").toInt(), 0);
        choose(QString()); // a cancelled chooser does nothing
        // Clears the earlier messages so that the count covers the cancelled chooser alone.
        boxes.clear();
        QTest::mouseClick(w->Button_ZhanShiPing_JiaRuTuPian, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        w->close();
    }

    void upgradePackage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // "操作成功!" when stored
        QTest::newRow("apk") << "tv.apk" << zipWith("AndroidManifest.xml") << "操作成功!";
        // Covers the second package kind with its own manifest path, and an extension in capitals.
        QTest::newRow("aab") << "tv.AAB" << zipWith("base/manifest/AndroidManifest.xml") << "操作成功!";
        QTest::newRow("empty file") << "empty.apk" << QByteArray() << "请先选择安卓端文件，再上传";
        QTest::newRow("zip without a manifest") << "x.apk" << zipWith("readme.txt") << "所选文件不是有效的安卓软件包，不能上传!";
        QTest::newRow("not a zip") << "y.apk" << QByteArray("MZ not a package") << "所选文件不是有效的安卓软件包，不能上传!";
        // The content would pass as an APK, so this row shows that the extension is checked as
        // well.
        QTest::newRow("another kind") << "z.zip" << zipWith("AndroidManifest.xml") << "升级包必须是安卓软件包(APK或AAB文件)!";
    }
    void upgradePackage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        TMessageBoxRecorder boxes;
        auto *w = openWindow<TAnZhuoTVZhanShiPingGuanHuFrm>("Action_AnZhuoTVAPPZhanShiPingGuanHu");
        choose(file(name, bytes));
        QTest::mouseClick(w->CornerButton11, Qt::LeftButton);
        // Choosing only fills in the path, even for a file that will be refused. The checks come
        // with the upload button.
        QCOMPARE(w->Edit_APPFile->text(), files.filePath(name));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), message);
        if (message == QStringLiteral("操作成功!")) {
            QByteArray inflated;
            QVERIFY(bridge::zlibInflate(one("SELECT AM01A2_3 FROM G_AM01").toByteArray(), 1 << 20, inflated));
            QCOMPARE(inflated, bytes);
            // The hash covers the compressed bytes as stored, not the original package. Hashing
            // the file before compression would break this check.
            QCOMPARE(one("SELECT AM01A2_3_SHA256 FROM G_AM01").toString(),
                     QString::fromLatin1(QCryptographicHash::hash(one("SELECT AM01A2_3 FROM G_AM01").toByteArray(),
                                                                  QCryptographicHash::Sha256)
                                             .toHex()));
            QCOMPARE(one("SELECT AM01A2_3_SHANGCHUANREN FROM G_AM01").toLongLong(), UserSecurityData().UserSN);
            QTest::mouseClick(w->Button2, Qt::LeftButton);
            QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        }
        // Expects an empty column both after a refused upload and after a stored package has been
        // removed.
        QVERIFY(!one("SELECT AM01A2_3 FROM G_AM01").isValid());
        w->close();
    }

    void packageWithoutSettingsRowFails()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow<TAnZhuoTVZhanShiPingGuanHuFrm>("Action_AnZhuoTVAPPZhanShiPingGuanHu");
        // Deleted after the window has opened, so only the upload and the removal meet the missing
        // row. Both must report failure rather than success when there is nothing to update.
        dbExecute("DELETE FROM G_AM01");
        w->Edit_APPFile->setText(file("tv.apk", zipWith("AndroidManifest.xml")));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("操作失败!")));
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("操作失败!")));
        w->close();
    }
};

// Supplies main with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file instead of a header.
QTEST_MAIN(TestBridgeWindows)
#include "tst_bridge_windows.moc"
