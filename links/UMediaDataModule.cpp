/*
 * Turns a calling label such as a queue number into sound by one of two routes and plays the
 * result. The recorded route maps characters to clip names, looks the bytes up in m_clips and
 * joins them into one MP3. The speech route swaps digits and letters for words from the clip table
 * and has a WAV synthesized. Both routes then stop the shared player, replace their output file
 * and hand it to play(). The clips are loaded once in the constructor, and a failed load switches
 * off the recorded route only.
 */
#include "UMediaDataModule.h"

#include "UTtsVoice.h"
#include "core/UMediaBackend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

// Set by the constructor and cleared by the destructor, so MediaDataModule() gives null before the
// module exists and after it is gone.
static TMediaDataModule *g_mediaDataModule = nullptr;

// The clips and their table are compiled into the links library; a static library needs them
// registered once.
static void initVoiceResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the anonymous one below.
    Q_INIT_RESOURCE(clinic_voice);
}

namespace {

// The order is a contract with ClipSequence: index 0 is the opening word and 1 to 5 line up with
// its five phrase flags. Reordering the names would make calls say the wrong phrase.
const char *const PhraseClips[] = {"SOUND_QING",    "SOUND_JIUZHEN", "SOUND_ZHUNBEI",
                                   "SOUND_QUYAO",   "SOUND_JIAOFEI", "SOUND_ZHILIAO"};

// The clip of a digit or letter ("SOUND_7", "SOUND_K"), empty for any other character.
QString characterClip(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z')
        c = QChar(u - 'a' + 'A');
    // Plain ASCII ranges, not QChar::isDigit or isLetter: those also accept full-width digits and
    // Chinese characters, for which there is no clip.
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
        return QStringLiteral("SOUND_") + c;
    return QString();
}

// What each digit and letter clip says, from the table the clips were made from.
const QHash<QChar, QString> &characterWords()
{
    // Read once, at the first use. If the table cannot be opened the map stays empty for the rest
    // of the run, and TtsReadingText then leaves its text unchanged.
    static const QHash<QChar, QString> words = [] {
        initVoiceResources();
        QHash<QChar, QString> w;
        QFile f(QStringLiteral(":/voice/clips.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return w;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            // Length 7 means the six characters of "SOUND_" plus one: "SOUND_7" passes and is
            // stored under '7', while "SOUND_QING" is skipped.
            if (parts.size() != 2 || !parts.at(0).startsWith(QLatin1String("SOUND_")) || parts.at(0).size() != 7)
                continue;
            w.insert(parts.at(0).at(6), parts.at(1).trimmed());
        }
        return w;
    }();
    return words;
}

} // namespace

TMediaDataModule::TMediaDataModule(QObject *owner, const QString &clipFolder, const QString &outputFolder)
    : QObject(owner), m_clipFolder(clipFolder), m_outputFolder(outputFolder.isEmpty() ? QDir::tempPath() : outputFolder)
{
    // A later module replaces an earlier one here; the destructor therefore clears the pointer
    // only if it still points to itself.
    g_mediaDataModule = this;
    SelectMediaBackend();
    m_IsHumanSoundInUse = JiaZaiYuYinZiYuan();
}

TMediaDataModule::~TMediaDataModule()
{
    stopPlayer();
    if (g_mediaDataModule == this)
        g_mediaDataModule = nullptr;
}

QStringList TMediaDataModule::ClipNames()
{
    QStringList names;
    for (const char *p : PhraseClips)
        names << QLatin1String(p);
    for (char c = '0'; c <= '9'; ++c)
        names << QStringLiteral("SOUND_") + QLatin1Char(c);
    for (char c = 'A'; c <= 'Z'; ++c)
        names << QStringLiteral("SOUND_") + QLatin1Char(c);
    return names;
}

bool TMediaDataModule::JiaZaiYuYinZiYuan()
{
    initVoiceResources();
    const QString folder = m_clipFolder.isEmpty() ? QStringLiteral(":/voice") : m_clipFolder;
    // Filled aside and assigned only when complete, so a failed load leaves m_clips as it was.
    QHash<QString, QByteArray> clips;
    const QStringList names = ClipNames();
    for (const QString &name : names) {
        QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".mp3"));
        if (!f.open(QIODevice::ReadOnly))
            return false; // one missing clip: no recorded voice for the whole run
        const QByteArray data = f.readAll();
        if (data.isEmpty())
            return false;
        clips.insert(name, data);
    }
    m_clips = clips;
    return true;
}

// Example: " a-12 " with bQing and bJiuZhen gives SOUND_QING, SOUND_A, SOUND_1, SOUND_2,
// SOUND_JIUZHEN. The characters are collected first, so a label without usable ones gives an empty
// list even when phrase flags are set.
QStringList TMediaDataModule::ClipSequence(const QString &sndstr, bool bQing, bool bJiuZhen, bool bZhunBei,
                                           bool bQuYao, bool bJiaoFei, bool bZhiLiao)
{
    QStringList characters;
    const QString text = sndstr.trimmed();
    for (const QChar c : text) {
        const QString clip = characterClip(c);
        if (!clip.isEmpty())
            characters << clip;
    }
    if (characters.isEmpty())
        return {};
    QStringList seq;
    if (bQing)
        seq << QStringLiteral("SOUND_QING");
    seq << characters;
    const bool phrases[] = {bJiuZhen, bZhunBei, bQuYao, bJiaoFei, bZhiLiao};
    for (int i = 0; i < 5; ++i)
        if (phrases[i])
            seq << QLatin1String(PhraseClips[i + 1]);
    return seq;
}

QString TMediaDataModule::TtsReadingText(const QString &text)
{
    const QHash<QChar, QString> &words = characterWords();
    QString out;
    for (const QChar c : text) {
        const QString clip = characterClip(c);
        // characterClip has already upper-cased the letter, so position 6 of the clip name is the
        // table key: 'k' gives "SOUND_K" and looks up 'K'. A character without a clip or a table
        // entry is copied as it stands.
        const auto it = clip.isEmpty() ? words.cend() : words.constFind(clip.at(6));
        if (it == words.cend()) {
            out += c;
            continue;
        }
        // blanks keep neighbouring words apart; the voice ignores extra ones
        out += QLatin1Char(' ') + it.value() + QLatin1Char(' ');
    }
    return out;
}

QString TMediaDataModule::YuYinFileName() const
{
    return QDir(m_outputFolder).filePath(QStringLiteral("YUYIN_TEMP.MP3"));
}

QString TMediaDataModule::TtsFileName() const
{
    return QDir(m_outputFolder).filePath(QStringLiteral("YUYIN_TTS.WAV"));
}

bool TMediaDataModule::ZiMuShuZiFaYin(const QString &sndstr, bool bQing, bool bJiuZhen, bool bZhunBei, bool bQuYao,
                                      bool bJiaoFei, bool bZhiLiao)
{
    if (!m_IsHumanSoundInUse)
        return false;
    // Checked before stopPlayer, so a label with nothing to say does not cut off a call that is
    // still playing.
    const QStringList seq = ClipSequence(sndstr, bQing, bJiuZhen, bZhunBei, bQuYao, bJiaoFei, bZhiLiao);
    if (seq.isEmpty())
        return false;
    stopPlayer(); // a new call interrupts the last one and frees its file
    QSaveFile f(YuYinFileName());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // MP3 data is a run of frames, so clips written one after another play in turn. Write results
    // need no check here: QSaveFile::commit() fails after a write error and leaves the previous
    // file in place.
    for (const QString &name : seq)
        f.write(m_clips.value(name).left(MaxClipBytes));
    if (!f.commit())
        return false;
    play(YuYinFileName());
    return true;
}

bool TMediaDataModule::IsCallWithoutNumber(const QString &text)
{
    static const QRegularExpression call(QStringLiteral("^\\s*请\\s*,\\s*号\\s*,\\s*就诊\\s*$"));
    return call.match(text).hasMatch();
}

bool TMediaDataModule::TTS_InUse()
{
    m_TTS_InUse = TTtsVoice::Available();
    return m_TTS_InUse;
}

bool TMediaDataModule::TTS_Speek(const QString &AText)
{
    if (AText.trimmed().isEmpty() || IsCallWithoutNumber(AText) || !TTS_InUse())
        return false;
    // Synthesis comes before stopPlayer, so when it fails the call now playing goes on.
    const QByteArray wav = TTtsVoice::SynthesizeWav(TtsReadingText(AText));
    if (wav.isEmpty())
        return false;
    stopPlayer();
    QSaveFile f(TtsFileName());
    if (!f.open(QIODevice::WriteOnly) || f.write(wav) != wav.size() || !f.commit())
        return false;
    play(TtsFileName());
    return true;
}

void TMediaDataModule::stopPlayer()
{
    if (!m_YuYinPlayer)
        return;
    m_YuYinPlayer->stop();
    // stop() alone keeps the source set. Clearing it lets go of the file before it is replaced,
    // and makes the next setSource a real change although the file name is the same.
    m_YuYinPlayer->setSource(QUrl());
}

void TMediaDataModule::play(const QString &fileName)
{
    // Without an audio output there is nothing to hear: the file stays for whoever wants it.
    m_lastCallPlayed = false;
    if (QMediaDevices::audioOutputs().isEmpty())
        return;
    if (!m_YuYinPlayer) {
        m_YuYinPlayer = new QMediaPlayer(this);
        m_audioOutput = new QAudioOutput(this);
        m_YuYinPlayer->setAudioOutput(m_audioOutput);
    }
    // Set again for every call, so the sound follows a change of the system's default output.
    m_audioOutput->setDevice(QMediaDevices::defaultAudioOutput());
    m_YuYinPlayer->setSource(QUrl::fromLocalFile(fileName));
    m_YuYinPlayer->setPosition(0);
    m_YuYinPlayer->play();
    m_lastCallPlayed = true;
}

TMediaDataModule *MediaDataModule()
{
    return g_mediaDataModule;
}
