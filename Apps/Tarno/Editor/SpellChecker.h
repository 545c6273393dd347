#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Hunspell;
class QObject;

namespace tarno {

// Spelling through Hunspell with the dictionary of the user's language
// (en_US when there is none for it). Loading a dictionary takes tens of
// milliseconds, so the process shares one checker, loaded on first use.
class SpellChecker
{
public:
    // The process-wide checker; main thread only. Reading the dictionary
    // takes a while: preload() starts it on a thread of its own (at launch,
    // so that the first window does not wait for it) and the first use
    // waits for what is left.
    static SpellChecker& shared();
    static void preload();
    // The shared checker when its dictionary has been read, else null:
    // never waits.
    static SpellChecker* loaded();
    // Calls `done` on the main thread once the shared checker is loaded (at
    // once when it is), unless `context` is gone by then.
    static void whenLoaded(QObject* context, std::function<void()> done);

    // The dictionary the user's locale names, as the C library picks the
    // language of messages: LC_ALL, else LC_MESSAGES, else LANG ("en_GB"
    // for en_GB.UTF-8); en_US for the C locale or none.
    static QString userLanguage();

    // Loads the dictionary named like "en_US" from the system's dictionary
    // folders; without one, every word passes. The other installed
    // dictionaries of its language and of English are not loaded: each costs
    // as much memory as this one, and they matter only to a correction about
    // to be made (see confidentCorrection()).
    explicit SpellChecker(const QString& language);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool hasDictionary() const { return bool(m_hunspell); }
    bool isCorrect(QStringView word) const;

    // The misspelled words of a paragraph's text, as (start, length) in
    // UTF-16 units. Words holding digits are never flagged.
    std::vector<std::pair<int, int>> misspellings(const QString& text) const;

    // The dictionary's guesses for a misspelled word, best first; none for
    // a word it knows. Tens of milliseconds a word: ask only on demand.
    QStringList suggestions(QStringView word) const;
    // The one correction sure enough to make without asking: among the
    // guesses, the only one that is the word with two neighbouring letters
    // swapped (a typing slip such as "teh"), in the word's capitals. None
    // when the word is right here or in any other installed dictionary of
    // its language or of English ("colour", "centre" under en_US), or when
    // no guess or several guesses qualify. Only here are the other
    // dictionaries asked, and only of their entries that could make the word:
    // milliseconds, and nothing of them is kept.
    std::optional<QString> confidentCorrection(QStringView word) const;

    // Ignore: the word passes for as long as the program runs. Learn: the
    // word passes from now on, and is kept in the personal word list (when
    // the checker has one) for later runs.
    void ignore(const QString& word);
    void learn(const QString& word);
    // Words learnt are read from and added to this file, one a line.
    void setPersonalWordList(const QString& path);
    // Grows whenever a word that failed may pass now; cached results older
    // than it are stale.
    int revision() const { return m_revision; }

private:
    bool acceptedByVariant(QStringView word) const;

    std::unique_ptr<Hunspell> m_hunspell;
    // The files of the dictionary loaded, without their extensions.
    QString m_base;
    QSet<QString> m_ignored;
    QString m_personalWordList;
    int m_revision = 0;
};

} // namespace tarno
