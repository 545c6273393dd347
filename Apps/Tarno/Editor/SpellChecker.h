#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

class Hunspell;

namespace tarno {

// Spelling through Hunspell with the dictionary of the user's locale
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

    // Loads the dictionary named like "en_US" from the system's dictionary
    // folders; without one, every word passes.
    explicit SpellChecker(const QString& language);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    bool hasDictionary() const { return bool(m_hunspell); }
    bool isCorrect(QStringView word) const;

    // The misspelled words of a paragraph's text, as (start, length) in
    // UTF-16 units. Words holding digits are never flagged.
    std::vector<std::pair<int, int>> misspellings(const QString& text) const;

private:
    std::unique_ptr<Hunspell> m_hunspell;
};

} // namespace tarno
