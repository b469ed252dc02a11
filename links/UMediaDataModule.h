#pragma once
// Calling patients by voice. Two voices: a recorded one joined from 42 short MP3 clips (please,
// the digits, the letters and five phrases), and text-to-speech through eSpeak NG's Mandarin
// pinyin voice. Both write what they say to a file in the output folder (the user's temporary
// folder) and play it on the module's media player; without an audio output the file is still
// written and the call returns normally, so a machine without sound shows and sends the call.
// Created at start-up before the main window; used on the GUI thread only.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QAudioOutput;
class QMediaPlayer;

class TMediaDataModule : public QObject {
    Q_OBJECT
public:
    // clipFolder: where SOUND_*.mp3 are read from (empty: the clips compiled into the
    // program). outputFolder: where the files to play are written (empty: the temporary
    // folder). Tests give both.
    explicit TMediaDataModule(QObject *owner = nullptr, const QString &clipFolder = QString(),
                              const QString &outputFolder = QString());
    ~TMediaDataModule() override;

    // Whether the text-to-speech voice can speak now (asked anew on every call).
    bool TTS_InUse();
    // Speaks the text; false (and silence) without the voice, for a blank text, and for the
    // calling phrase "请,%s号,就诊" filled with a blank label (a call without a number).
    bool TTS_Speek(const QString &AText);
    static bool IsCallWithoutNumber(const QString &text);
    // Whether all 42 clips were loaded when the module was created.
    bool YuYinShiFouKeYong() const { return m_IsHumanSoundInUse; }
    // Joins and plays: 请 (bQing), one clip per digit or letter of the trimmed text (lower case
    // as upper case, anything else skipped), then the phrases in the order of the arguments.
    // A text without a digit or letter says nothing, leaves the last file alone and gives
    // false: a call without a number is no call.
    bool ZiMuShuZiFaYin(const QString &sndstr, bool bQing, bool bJiuZhen, bool bZhunBei, bool bQuYao,
                        bool bJiaoFei, bool bZhiLiao);

    // The joiner copies at most this many bytes of a clip.
    static constexpr qint64 MaxClipBytes = 32768;
    // The clip names in loading order: the six phrases, SOUND_0..9, SOUND_A..Z.
    static QStringList ClipNames();
    // The clips ZiMuShuZiFaYin joins for the text, in order; empty when there is nothing to call.
    static QStringList ClipSequence(const QString &sndstr, bool bQing, bool bJiuZhen, bool bZhunBei,
                                    bool bQuYao, bool bJiaoFei, bool bZhiLiao);
    // The text as the pinyin voice reads it: digits and letters become the same pinyin words
    // the clips say (the voice would otherwise read "KB3" as a pinyin syllable); Chinese
    // characters and punctuation stay.
    static QString TtsReadingText(const QString &text);

    // The files the two voices write (each overwritten by every call).
    QString YuYinFileName() const;
    QString TtsFileName() const;
    // Whether the last call handed its file to a player; false on a machine without sound.
    bool LastCallPlayed() const { return m_lastCallPlayed; }

private:
    bool JiaZaiYuYinZiYuan();
    void stopPlayer();
    void play(const QString &fileName);

    QString m_clipFolder;
    QString m_outputFolder;
    QHash<QString, QByteArray> m_clips;
    bool m_IsHumanSoundInUse = false;
    bool m_TTS_InUse = false;
    bool m_lastCallPlayed = false;
    QMediaPlayer *m_YuYinPlayer = nullptr; // made at the first call that can be heard
    QAudioOutput *m_audioOutput = nullptr;
};

TMediaDataModule *MediaDataModule();
