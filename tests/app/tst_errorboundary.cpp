// An error that escapes a window's handler is told in Chinese and the program goes on, with
// what the person typed still in place.
#include "app/ClinicApplication.h"
#include "core/UMessageBoxRecorder.h"
#include "data/fb/FbError.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <firebird/Interface.h>
#include <stdexcept>

// Throws three kinds of exception out of a button's clicked handler and checks that each one ends
// as text in a message box, with the window still shown and its input kept. A data row picks the
// exception by number and gives the words the box must contain. The click is delivered inside
// TClinicApplication, which main() creates, so the exception leaves the handler through that
// application's event handling.
class TestErrorBoundary : public QObject {
    Q_OBJECT
private slots:
    void errorsOfAnActionAreToldAndTheWindowStays_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("server gone") << 0 << QStringLiteral("无法连接数据库服务器");
        QTest::newRow("damaged file") << 1 << QStringLiteral("数据库文件已损坏");
        QTest::newRow("other error") << 2 << QStringLiteral("坏了");
    }
    void errorsOfAnActionAreToldAndTheWindowStays()
    {
        QFETCH(int, kind);
        QFETCH(QString, told);
        TMessageBoxRecorder boxes;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        auto *button = new QPushButton(QStringLiteral("保存"), &window);
        layout->addWidget(edit);
        layout->addWidget(button);
        int clicks = 0;
        connect(button, &QPushButton::clicked, &window, [&] {
            ++clicks;
            // Kinds 0 and 1 throw English text with a Firebird code, so the Chinese words expected
            // of the box are not in the thrown message. Kind 2 has no code and its own text must
            // come through.
            if (kind == 0)
                throw fb::Error(QStringLiteral("Unable to complete network request to host"), isc_network_error);
            if (kind == 1)
                throw fb::Error(QStringLiteral("database file appears corrupt"), isc_bad_db_format);
            throw std::runtime_error("坏了");
        });
        window.show();
        edit->setText(QStringLiteral("张三 未保存的内容"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY2(boxes.lastText().contains(told), qPrintable(boxes.lastText()));
        // the window, its input and the program are all still there
        QVERIFY(window.isVisible());
        QCOMPARE(edit->text(), QStringLiteral("张三 未保存的内容"));
        // Proves that the first exception did not end event delivery or cut the connection: clicks
        // goes from 1 to 2.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
    }
};

int main(int argc, char **argv)
{
    TClinicApplication app(argc, argv);
    TestErrorBoundary t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_errorboundary.moc"
