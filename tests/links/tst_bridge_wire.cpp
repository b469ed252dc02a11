// The device bridge's frames on both sides of the compression threshold and the frames a
// reader must refuse (corrupt, oversized, inflating far beyond the limit), the BLOB answer made
// a piece at a time, and the wire's value encodings.
#include "links/ServerMethodsUnit1.h"
#include "links/UBridgeCatalogue.h"
#include "links/UBridgeFrame.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

// Checks the bridge's wire format by building frames and answers with the real encoders and
// feeding the bytes to a FrameReader. Each _data function fills a table, and Qt runs the function
// of the same name once for each row. Control of the reader is in two steps: append() hands it
// bytes, then next() reports NeedMore, Frame or Bad. Each test builds its own reader, so a refused
// frame cannot affect a later row.
class TestBridgeWire : public QObject {
    Q_OBJECT
    static QByteArray header(quint32 length, quint8 flags)
    {
        // Four length bytes, highest first, then one flag byte: header(2, 2) gives 00 00 00 02 02.
        // The length leaves out these five bytes.
        QByteArray h(5, '\0');
        qToBigEndian<quint32>(length, h.data());
        h[4] = char(flags);
        return h;
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("small") << 10 << false;
        QTest::newRow("at the threshold") << 1024 << false;
        // The limit is exclusive: 1024 bytes still travel plain.
        QTest::newRow("one above") << 1025 << true;
        QTest::newRow("large") << 3 * 1024 * 1024 << true;
    }
    void roundTrip()
    {
        QFETCH(int, size);
        QFETCH(bool, compressed);
        const QByteArray text = "\"" + QByteArray(size - 2, 'a') + "\"";
        const QByteArray frame = bridge::encodeFrame(text);
        QCOMPARE(quint8(frame.at(4)), quint8(compressed ? 1 : 0));
        QCOMPARE(qsizetype(qFromBigEndian<quint32>(frame.constData())), frame.size() - 5);
        if (compressed)
            QVERIFY(frame.size() < text.size());

        // delivered in two pieces, then followed by a second frame
        bridge::FrameReader reader(4 * 1024 * 1024, 4 * 1024 * 1024);
        QByteArray out;
        // For size 10 the frame has 15 bytes and the first half 7. The header is then complete
        // with two payload bytes behind it, so NeedMore must come from the announced length.
        reader.append(frame.left(frame.size() / 2));
        QCOMPARE(reader.next(out), bridge::FrameReader::Status::NeedMore);
        // One append carries the end of the first frame and the whole second one, so the reader
        // must keep what follows a finished frame.
        reader.append(frame.mid(frame.size() / 2) + bridge::encodeFrame(QByteArray("{}")));
        QCOMPARE(reader.next(out), bridge::FrameReader::Status::Frame);
        QCOMPARE(out, text);
        QCOMPARE(reader.next(out), bridge::FrameReader::Status::Frame);
        QCOMPARE(out, QByteArray("{}"));
        QCOMPARE(reader.next(out), bridge::FrameReader::Status::NeedMore);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray garbage("this is no zlib stream at all");
        // The length is right, so the flag value alone must cause the refusal.
        QTest::newRow("unknown flags") << header(2, 2) + QByteArray("{}");
        QTest::newRow("corrupt zlib") << header(quint32(garbage.size()), 1) + garbage;
        const QByteArray good = bridge::zlibCompress(QByteArray(5000, 'x'));
        // The length shrinks with the data, so the frame looks complete and the fault shows up
        // while inflating. The four missing bytes are the check value that ends a zlib stream.
        QTest::newRow("truncated zlib") << header(quint32(good.size() - 4), 1) + good.left(good.size() - 4);
        // the header alone is enough to refuse: nothing of the payload is waited for
        QTest::newRow("oversized") << header(64 * 1024 * 1024, 0);
        // a few kilobytes that inflate to 200 MB
        QTest::newRow("inflating bomb") << [] {
            const QByteArray bomb = bridge::zlibCompress(QByteArray(200 * 1024 * 1024, '\0'));
            return header(quint32(bomb.size()), 1) + bomb;
        }();
        // 3 MiB passes the 4 MiB frame limit but not the 2 MiB text limit, which holds for
        // uncompressed frames too.
        QTest::newRow("plain text over the text limit") << header(3 * 1024 * 1024, 0) + QByteArray(3 * 1024 * 1024, ' ');
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        bridge::FrameReader reader(4 * 1024 * 1024, 2 * 1024 * 1024);
        reader.append(bytes);
        QByteArray out;
        QCOMPARE(reader.next(out), bridge::FrameReader::Status::Bad);
        QVERIFY(out.isEmpty());
    }

    void dayNumbers_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QDate>("date");
        QTest::newRow("zero") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << QDate(1899, 12, 30);
        // Whole days count from 30 December 1899 and the fraction is the time of day: 0.75 × 24
        // gives 18:00.
        QTest::newRow("evening") << 45000.75 << QDateTime(QDate(2023, 3, 15), QTime(18, 0)) << QDate(2023, 3, 15);
        QTest::newRow("noon") << 45000.5 << QDateTime(QDate(2023, 3, 15), QTime(12, 0)) << QDate(2023, 3, 15);
    }
    void dayNumbers()
    {
        QFETCH(double, days);
        QFETCH(QDateTime, dateTime);
        QFETCH(QDate, date);
        QCOMPARE(TServerMethods1::DateTimeFromDays(days), dateTime);
        QCOMPARE(TServerMethods1::DateFromDays(days), date);
        QCOMPARE(TServerMethods1::DaysFromDateTime(dateTime), days);
    }

    void byteArrays()
    {
        QCOMPARE(TServerMethods1::BytesToJsonArray(QByteArray()), QByteArray("[]"));
        // The explicit length keeps the leading zero byte, which would end a C string. 0xff must
        // come out as 255 even where char is signed.
        QCOMPARE(TServerMethods1::BytesToJsonArray(QByteArray("\x00\xff\x10", 3)), QByteArray("[0,255,16]"));
    }

    // The pieces make one frame a reader takes whole, its text what the whole answer would be,
    // on both sides of the compression threshold and over many pieces.
    void blobAnswerInPieces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random(300 * 1024 + 3, Qt::Uninitialized);
        QRandomGenerator rng(11);
        for (char &c : random)
            c = char(rng.bounded(256));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("three bytes") << QByteArray("\x00\x09\xff", 3);
        QTest::newRow("just over the threshold") << QByteArray(300, '\x07');
        QTest::newRow("random, many pieces") << random;
        // Each zero takes two characters with its comma, so the array text is 2 MiB plus one byte.
        QTest::newRow("a megabyte of zeros") << QByteArray(1024 * 1024, '\0');
    }
    void blobAnswerInPieces()
    {
        QFETCH(QByteArray, bytes);
        const QByteArray head = R"({"type":"result","id":"包7","result":)", tail = "}";
        const QByteArray text = head + TServerMethods1::BytesToJsonArray(bytes) + tail;
        TBridgeBlobFrame frame(head, bytes, tail);
        QByteArray wire;
        int pieces = 0;
        while (!frame.atEnd()) {
            wire += frame.next();
            // Ends the test if atEnd() never turns true.
            QVERIFY(++pieces < 100000);
        }
        QVERIFY(!frame.failed());
        QCOMPARE(wire.size(), frame.frameSize());
        // The choice depends on the length of the whole JSON text, head and tail included, not on
        // the number of raw bytes.
        QCOMPARE(quint8(wire.at(4)), quint8(text.size() > bridge::CompressAbove ? 1 : 0));
        // The text limit equals the text length, so a frame exactly at the limit must be accepted.
        bridge::FrameReader reader(wire.size(), text.size());
        reader.append(wire);
        QByteArray json;
        QCOMPARE(reader.next(json), bridge::FrameReader::Status::Frame);
        QCOMPARE(reader.buffered(), 0);
        QVERIFY(json == text);
    }

    void reversedByCodeUnits()
    {
        QCOMPARE(TServerMethods1::ReverseString(QStringLiteral("ab中")), QStringLiteral("中ba"));
    }

    void maskedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("masked");
        QTest::newRow("one") << QStringLiteral("张") << QStringLiteral("张");
        QTest::newRow("two") << QStringLiteral("张三") << QStringLiteral("张*");
        // From three characters on, the first and last stay and each one between becomes a star.
        QTest::newRow("three") << QStringLiteral("王小明") << QStringLiteral("王*明");
        QTest::newRow("four") << QStringLiteral("欧阳娜娜") << QStringLiteral("欧**娜");
        // The first character takes two UTF-16 units. Masking by units would see three and split
        // the pair.
        QTest::newRow("outside the basic plane") << QStringLiteral("𠮷田") << QStringLiteral("𠮷*");
    }
    void maskedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, masked);
        QCOMPARE(BridgeMaskName(name), masked);
    }
};

QTEST_GUILESS_MAIN(TestBridgeWire)
#include "tst_bridge_wire.moc"
