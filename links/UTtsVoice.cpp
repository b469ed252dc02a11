/*
 * Speaks text into memory through eSpeak NG and wraps the samples as a WAV file. Available and
 * SynthesizeWav hold g_mutex throughout, since the engine and the variables below are shared by
 * the whole process. SynthesizeWav selects the voice, points g_sink at a local buffer, lets the
 * callback fill it and hands the result to WavFile, which needs no lock.
 */
#include "UTtsVoice.h"

#include <QMutex>
#include <QtEndian>

#include <espeak-ng/speak_lib.h>

namespace {

QMutex g_mutex;
// Set before the first attempt and never cleared, so a failed start is not tried again.
bool g_started = false;
int g_sampleRate = 0;     // 0: the engine could not start
QByteArray *g_sink = nullptr; // where the callback puts samples while a text is spoken

int collectSamples(short *wav, int numsamples, espeak_EVENT *)
{
    // A null wav marks the end of the speech and adds nothing; each sample takes two bytes.
    if (wav && numsamples > 0 && g_sink)
        g_sink->append(reinterpret_cast<const char *>(wav), qsizetype(numsamples) * 2);
    return 0; // go on
}

// Under g_mutex.
bool startEngine()
{
    if (!g_started) {
        g_started = true;
        // DONT_EXIT: without its data files the library would end the program
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (rate > 0) {
            g_sampleRate = rate;
            espeak_SetSynthCallback(collectSamples);
        }
    }
    return g_sampleRate > 0;
}

// Under g_mutex.
bool selectVoice()
{
    return startEngine() && espeak_SetVoiceByName(TTtsVoice::VoiceName) == EE_OK;
}

void putLE32(QByteArray &b, quint32 v)
{
    char le[4];
    qToLittleEndian(v, le);
    b.append(le, 4);
}

void putLE16(QByteArray &b, quint16 v)
{
    char le[2];
    qToLittleEndian(v, le);
    b.append(le, 2);
}

} // namespace

bool TTtsVoice::Available()
{
    QMutexLocker lock(&g_mutex);
    return selectVoice();
}

QByteArray TTtsVoice::SynthesizeWav(const QString &text)
{
    QMutexLocker lock(&g_mutex);
    if (text.trimmed().isEmpty() || !selectVoice())
        return QByteArray();
    espeak_SetParameter(espeakRATE, 150, 0);
    QByteArray pcm;
    // g_sink points at a local, so it must be cleared again before this function returns.
    g_sink = &pcm;
    const QByteArray utf8 = text.toUtf8();
    // The size includes the terminating zero byte.
    const espeak_ERROR err = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    g_sink = nullptr;
    if (err != EE_OK || pcm.isEmpty())
        return QByteArray();
    return WavFile(pcm, g_sampleRate);
}

QByteArray TTtsVoice::WavFile(const QByteArray &pcm, int sampleRate)
{
    QByteArray b;
    b.reserve(44 + pcm.size());
    b.append("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44100 bytes of samples give 44136
    // here, in a file of 44144 bytes.
    putLE32(b, quint32(36 + pcm.size()));
    b.append("WAVEfmt ", 8);
    putLE32(b, 16);                     // format chunk size
    putLE16(b, 1);                      // PCM
    putLE16(b, 1);                      // mono
    putLE32(b, quint32(sampleRate));
    putLE32(b, quint32(sampleRate) * 2); // bytes per second
    putLE16(b, 2);                      // bytes per frame
    putLE16(b, 16);                     // bits per sample
    b.append("data", 4);
    putLE32(b, quint32(pcm.size()));
    b.append(pcm);
    return b;
}
