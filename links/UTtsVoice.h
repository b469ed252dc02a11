#pragma once
// The text-to-speech voice: eSpeak NG's Mandarin voice that reads Chinese characters and
// pinyin with tone numbers ("cmn-latn-pinyin"; Debian's plain "cmn" voice reads Chinese as
// English letters). The engine is started once, on first use, and speaks into a buffer, never
// to a sound device. Thread-safe; one text at a time.
#include <QByteArray>
#include <QString>

class TTtsVoice {
public:
    static constexpr const char *VoiceName = "cmn-latn-pinyin";

    // Whether the engine started and the voice can be selected now.
    static bool Available();
    // The spoken text as a WAV file (16-bit mono PCM); empty when the voice is unavailable or
    // said nothing.
    static QByteArray SynthesizeWav(const QString &text);
    // A WAV file around 16-bit mono PCM samples.
    static QByteArray WavFile(const QByteArray &pcm, int sampleRate);
};
