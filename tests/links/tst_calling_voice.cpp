// The calling voice: which clips a queue label is called with, the file they are joined into,
// the built-in clips, and the text-to-speech path. Every file goes to a private folder; on a
// machine without sound nothing is played and every call still returns at once.
#include "links/UMediaDataModule.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A clip whose bytes say which clip it is; SOUND_A is longer than the joiner copies.
QByteArray fakeClip(const QString &name)
{
    if (name == QLatin1String("SOUND_A"))
        return QByteArray(40000, 'a');
    return ("<" + name + ">").toLatin1();
}

void writeFakeClips(const QString &folder, const QString &leaveOut = QString())
{
    for (const QString &name : TMediaDataModule::ClipNames()) {
        if (name == leaveOut)
            continue;
        QFile f(QDir(folder).filePath(name + QStringLiteral(".mp3")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fakeClip(name));
    }
}

// A missing or unreadable file reads as empty.
QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The constructor decides which voice is tested: a folder of fake clips makes the joined bytes
// easy to predict, and no folder selects the clips built into the program. The output goes to a
// temporary folder in both cases. The static functions are tested without a module.
class TestCallingVoice : public QObject {
    Q_OBJECT
private slots:
    void clipSequence_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("workbenchFlags"); // 请 … 就诊, else no phrase at all
        QTest::addColumn<QStringList>("clips");
        QTest::newRow("digits") << "012" << false << QStringList{"SOUND_0", "SOUND_1", "SOUND_2"};
        QTest::newRow("workbench call") << "A012" << true
                                        << QStringList{"SOUND_QING", "SOUND_A", "SOUND_0", "SOUND_1", "SOUND_2",
                                                       "SOUND_JIUZHEN"};
        // The label is trimmed and its letters are raised to upper case before clips are chosen.
        QTest::newRow("lower case, blanks around") << "  a12 " << true
                                                   << QStringList{"SOUND_QING", "SOUND_A", "SOUND_1", "SOUND_2",
                                                                  "SOUND_JIUZHEN"};
        QTest::newRow("every letter") << "KBZyx9" << false
                                      << QStringList{"SOUND_K", "SOUND_B", "SOUND_Z", "SOUND_Y", "SOUND_X",
                                                     "SOUND_9"};
        QTest::newRow("other characters skipped") << "内科-012号" << false
                                                  << QStringList{"SOUND_0", "SOUND_1", "SOUND_2"};
        // Only the ASCII digit counts; its full-width neighbours give no clip.
        QTest::newRow("full-width digits skipped") << "１２3" << false << QStringList{"SOUND_3"};
        QTest::newRow("empty") << "" << true << QStringList{};
        QTest::newRow("blanks") << "   " << true << QStringList{};
        // A label that gives no clip gives no phrases either, though both flags are set; otherwise
        // a call without a number would be spoken.
        QTest::newRow("no digit or letter") << "内科-号" << true << QStringList{};
    }
    void clipSequence()
    {
        QFETCH(QString, label);
        QFETCH(bool, workbenchFlags);
        QFETCH(QStringList, clips);
        // The first two flags add SOUND_QING before the label and SOUND_JIUZHEN after it; the
        // other four phrases stay off.
        QCOMPARE(TMediaDataModule::ClipSequence(label, workbenchFlags, workbenchFlags, false, false, false, false),
                 clips);
    }

    void phrasesInOrder()
    {
        QCOMPARE(TMediaDataModule::ClipSequence(QStringLiteral("7"), true, true, true, true, true, true),
                 (QStringList{"SOUND_QING", "SOUND_7", "SOUND_JIUZHEN", "SOUND_ZHUNBEI", "SOUND_QUYAO",
                              "SOUND_JIAOFEI", "SOUND_ZHILIAO"}));
        // A flag that is off drops its own clip and leaves the order of the rest alone.
        QCOMPARE(TMediaDataModule::ClipSequence(QStringLiteral("7"), false, false, false, true, true, false),
                 (QStringList{"SOUND_7", "SOUND_QUYAO", "SOUND_JIAOFEI"}));
    }

    void joinedFileHoldsTheClipsInOrder()
    {
        QTemporaryDir clips, out;
        writeFakeClips(clips.path());
        TMediaDataModule m(nullptr, clips.path(), out.path());
        QVERIFY(m.YuYinShiFouKeYong());
        QVERIFY(m.ZiMuShuZiFaYin(QStringLiteral(" a-1 "), true, true, false, false, false, false));
        // SOUND_A has 40000 bytes, of which the joiner takes the first 32768. The hyphen in the
        // label adds nothing.
        const QByteArray expected = fakeClip("SOUND_QING") + QByteArray(32768, 'a') + fakeClip("SOUND_1")
                                  + fakeClip("SOUND_JIUZHEN");
        QCOMPARE(readAll(QDir(out.path()).filePath("YUYIN_TEMP.MP3")), expected);
        // Whether sound was played depends on the machine, so the expectation is worked out from
        // its audio outputs.
        QCOMPARE(m.LastCallPlayed(), !QMediaDevices::audioOutputs().isEmpty());

        // nothing to call: nothing said, the last file stays
        QVERIFY(!m.ZiMuShuZiFaYin(QStringLiteral("  "), true, true, false, false, false, false));
        QVERIFY(!m.ZiMuShuZiFaYin(QString(), true, true, false, false, false, false));
        QCOMPARE(readAll(m.YuYinFileName()), expected);

        // the next call replaces the file
        QVERIFY(m.ZiMuShuZiFaYin(QStringLiteral("9"), false, false, false, false, false, true));
        QCOMPARE(readAll(m.YuYinFileName()), fakeClip("SOUND_9") + fakeClip("SOUND_ZHILIAO"));
    }

    void oneMissingClipTurnsTheRecordedVoiceOff()
    {
        QTemporaryDir clips, out;
        // The label A1 below does not need SOUND_Q, yet the call is refused: the recorded voice
        // works with the complete set or not at all.
        writeFakeClips(clips.path(), QStringLiteral("SOUND_Q"));
        TMediaDataModule m(nullptr, clips.path(), out.path());
        QVERIFY(!m.YuYinShiFouKeYong());
        QVERIFY(!m.ZiMuShuZiFaYin(QStringLiteral("A1"), true, true, false, false, false, false));
        QVERIFY(!QFile::exists(m.YuYinFileName()));
    }

    void builtInClips()
    {
        QTemporaryDir out;
        TMediaDataModule m(nullptr, QString(), out.path());
        // The free function must find the module just constructed.
        QCOMPARE(MediaDataModule(), &m);
        QVERIFY(m.YuYinShiFouKeYong());
        // Ten digits, 26 letters and six phrases make 42.
        QCOMPARE(TMediaDataModule::ClipNames().size(), 42);
        for (const QString &name : TMediaDataModule::ClipNames()) {
            const QByteArray clip = readAll(QStringLiteral(":/voice/%1.mp3").arg(name));
            // The size check comes first and ends the test on failure, so at(0) and at(1) below do
            // not read from an empty array. A missing resource reads as empty and is reported here
            // by its name.
            QVERIFY2(clip.size() > 1000 && clip.size() <= TMediaDataModule::MaxClipBytes, qPrintable(name));
            // an MPEG audio frame from the first byte: no tag that would sound in the joined file
            QVERIFY2(uchar(clip.at(0)) == 0xFF && (uchar(clip.at(1)) & 0xE0) == 0xE0, qPrintable(name));
        }
        QVERIFY(m.ZiMuShuZiFaYin(QStringLiteral("KB3"), true, true, false, false, false, false));
        // The sizes suffice here: five clips joined whole, with nothing added between them.
        QCOMPARE(readAll(m.YuYinFileName()).size(),
                 readAll(":/voice/SOUND_QING.mp3").size() + readAll(":/voice/SOUND_K.mp3").size()
                     + readAll(":/voice/SOUND_B.mp3").size() + readAll(":/voice/SOUND_3.mp3").size()
                     + readAll(":/voice/SOUND_JIUZHEN.mp3").size());
    }

    void ttsReadingText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reading");
        // Each letter or digit becomes its syllable with a blank on both sides, so neighbours such
        // as kei4 and bi4 are two blanks apart. The other characters pass unchanged.
        QTest::newRow("call") << "请,KB3号,就诊" << "请, kei4  bi4  san1 号,就诊";
        QTest::newRow("lower case") << "a1" << " ei1  yao1 ";
        QTest::newRow("characters only") << "请,号,就诊" << "请,号,就诊";
    }
    void ttsReadingText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reading);
        QCOMPARE(TMediaDataModule::TtsReadingText(text), reading);
    }

    void ttsWritesTheSpokenCall()
    {
        QTemporaryDir out;
        TMediaDataModule m(nullptr, QString(), out.path());
        QVERIFY(m.TTS_InUse());
        QVERIFY(m.TTS_Speek(QStringLiteral("请,KB3号,就诊")));
        // Kept in memory because the next TTS_Speek writes to the same file. At two bytes a
        // sample, the bound of 44 + 2 × 22050 = 44144 bytes below is the WAV header plus one
        // second.
        const QByteArray wav = readAll(m.TtsFileName());
        QVERIFY(wav.startsWith("RIFF"));
        // Bytes 4 to 7 hold a length that varies with the sound, so they are left out of the
        // comparison.
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // seven syllables and three letters take well over a second at 22050 samples a second
        QVERIFY2(wav.size() > 44 + 2 * 22050, qPrintable(QString::number(wav.size())));
        QCOMPARE(m.LastCallPlayed(), !QMediaDevices::audioOutputs().isEmpty());
        // the letters are voiced: the call with a longer label is longer
        QVERIFY(m.TTS_Speek(QStringLiteral("请,1号,就诊")));
        QVERIFY(readAll(m.TtsFileName()).size() < wav.size());

        // nothing to say: nothing said, nothing written
        QFile::remove(m.TtsFileName());
        // The file was removed just before, so one found at the end could only come from these
        // refused calls.
        QVERIFY(!m.TTS_Speek(QStringLiteral("   ")));
        QVERIFY(!m.TTS_Speek(QString()));
        // The fixed phrase alone is not a call: with no label between its words, nothing is
        // spoken.
        QVERIFY(!m.TTS_Speek(QStringLiteral("请,号,就诊")));
        QVERIFY(!m.TTS_Speek(QStringLiteral("请, %1号,就诊").arg(QStringLiteral("  "))));
        QVERIFY(!QFile::exists(m.TtsFileName()));
    }
};

QTEST_MAIN(TestCallingVoice)
#include "tst_calling_voice.moc"
