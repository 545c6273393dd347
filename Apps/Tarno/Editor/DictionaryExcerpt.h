#pragma once

#include <QString>
#include <QStringView>

namespace tarno {

// Whether an installed Hunspell dictionary knows one word, answered without
// loading the dictionary whole: a whole one costs megabytes and a good part
// of a second, while the few entries that could make the word (those whose
// stem, less what its affixes may take off either end, lies within the word)
// read in milliseconds. Nothing is kept once the answer is given.
class DictionaryExcerpt
{
public:
    // `base` names the dictionary's two files without their extensions
    // (".aff" and ".dic" beside each other). A dictionary that cannot be read
    // knows no word.
    DictionaryExcerpt(const QString& base, QStringView word);

    // What the whole dictionary would say of the word.
    bool knowsWord() const { return m_knows; }
    // How many of the dictionary's entries were loaded to answer.
    int entryCount() const { return m_entries; }

private:
    bool m_knows = false;
    int m_entries = 0;
};

} // namespace tarno
