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
    // The process-wide checker; main thread only.
    static SpellChecker& shared();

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
