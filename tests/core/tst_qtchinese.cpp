// Qt's own dialogs speak Chinese once the translations are loaded at start-up.
#include "core/UQtChinese.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The translations are loaded once for the whole application, and the tests then read the texts
// that Qt's own widgets show.
class TestQtChinese : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs initTestCase before the other slots and skips them if it fails, so they can
    // count on loaded translations.
    void initTestCase() { QVERIFY(LoadQtChineseTranslations(*qApp)); }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("ok") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
        QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
        QTest::newRow("yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是");
        QTest::newRow("no") << int(QDialogButtonBox::No) << QStringLiteral("否");
    }
    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = static_cast<QDialogButtonBox::StandardButton>(button);
        // The box is built with just this button, so button() finds it and does not return null.
        QDialogButtonBox box{which};
        // the accelerator mark may follow the text, e.g. "确定(&O)"
        QVERIFY2(box.button(which)->text().startsWith(text), qPrintable(box.button(which)->text()));
    }

    void fileDialog()
    {
        QFileDialog dlg(nullptr, QString(), QDir::tempPath());
        // A native dialog would have no QLabel children to read.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        QStringList labels;
        for (const QLabel *l : dlg.findChildren<QLabel *>())
            labels << l->text();
        for (const QString &english : {QStringLiteral("Look in:"), QStringLiteral("File name:"),
                                       QStringLiteral("Files of type:")})
            QVERIFY2(!labels.contains(english), qPrintable(labels.join('|')));
        // Without this check a dialog with no labels at all would pass, since the loop above only
        // proves that the English texts are absent.
        QVERIFY2(labels.join(QString()).contains(QStringLiteral("文件")), qPrintable(labels.join('|')));
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestQtChinese)
#include "tst_qtchinese.moc"
