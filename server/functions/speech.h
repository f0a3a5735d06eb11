#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

/// Pure helpers of the speech mode: which language a text is in, espeak-ng's voices, WAV
/// files and the pronunciation verdict.

/// The language of a text judged by its characters, as a short code ("ru", "zh", "de"), or an
/// empty text when the characters do not tell (plain ASCII Latin, digits).
///
/// Letters are counted per script and the script with the most letters wins (a tie goes to the
/// non-Latin script). Any kana makes Han text Japanese; Han alone is Chinese. Cyrillic with
/// і ї є ґ is Ukrainian, Arabic script with پ چ ژ گ is Persian. Latin text is decided by
/// marker letters, first match in this order: Vietnamese (ơ ư đ and the stacked tone marks),
/// Turkish (ğ ş ı), Portuguese (ã õ), Spanish (ñ ¿ ¡), Hungarian (ő ű), Danish (æ ø),
/// Swedish (å), German (ß ä ö ü), Polish (ą ę ł ś ź ż ć ń), Czech (ř ě ů), Romanian (ș ț ă),
/// Icelandic (ð þ), Italian (ì ò), French (œ ç è ê ë à â î ï ô û ù ÿ), Spanish (á í ó ú).
QString speechLanguageOf(const QString &text);

/// Language names espeak-ng knows, read from the output of `espeak-ng --voices` (the language
/// column and the alternative names in brackets).
QSet<QString> parseEspeakVoices(const QByteArray &listing);

/// The espeak-ng voice for a language code: the code itself when espeak-ng knows it (Chinese
/// is "cmn"), else its part before "-", else English; empty when not even English is there.
QString espeakVoiceFor(const QString &language, const QSet<QString> &voices);

/// Offset of the audio data of a RIFF/WAVE file, or nothing when it is none or has no data
/// chunk.
std::optional<qsizetype> wavDataOffset(const QByteArray &wav);

/// A WAV written to a pipe carries placeholder sizes; this sets the RIFF size and the size of
/// a last data chunk to the bytes really there.
QByteArray withWavSizes(QByteArray wav);

/// Whether a transcript of the learner's recording counts as the word said right. Both are
/// normalised the same way. Right when they are equal; when the word appears in the
/// transcript as a whole-word sequence ("die Katze" for "Katze"); for scripts written without
/// spaces (Han, kana, Thai) when the transcript contains the word; and, for words of 4 or more
/// letters, when the edit distance to the transcript or to a run of as many transcript words
/// as the word has is at most max(1, letters / 5).
bool pronunciationMatches(const QString &word, const QString &transcript);
