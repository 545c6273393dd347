#include "Editor/SpellChecker.h"

#include <QFileInfo>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <hunspell.hxx>

#include <future>
#include <memory>
#include <mutex>

namespace tarno {

namespace {

constexpr const char* dictionaryFolders[] = {"/usr/share/hunspell", "/usr/share/myspell/dicts",
                                             "/usr/share/myspell"};
constexpr const char* fallbackLanguage = "en_US";

// Words longer than this are not words a dictionary knows; checking them
// would only cost time.
constexpr int longestWord = 100;

QString dictionaryBase(const QString& language)
{
    for (const char* folder : dictionaryFolders) {
        const QString base = QString::fromLatin1(folder) + u'/' + language;
        if (QFileInfo::exists(base + QLatin1String(".aff")) &&
            QFileInfo::exists(base + QLatin1String(".dic"))) {
            return base;
        }
    }
    return {};
}

bool isWordCharacter(QChar c)
{
    return c.isLetter() || c.isMark() || c == u'\'' || c == u'\u2019';
}

} // namespace

namespace {

std::shared_future<std::shared_ptr<SpellChecker>>& sharedLoad()
{
    static std::shared_future<std::shared_ptr<SpellChecker>> load;
    return load;
}

} // namespace

void SpellChecker::preload()
{
    static std::once_flag started;
    std::call_once(started, [] {
        const QString language = QLocale::system().name();
        sharedLoad() = std::async(std::launch::async, [language] {
                           return std::make_shared<SpellChecker>(language);
                       }).share();
    });
}

SpellChecker& SpellChecker::shared()
{
    preload();
    return *sharedLoad().get();
}

SpellChecker::SpellChecker(const QString& language)
{
    QString base = dictionaryBase(language);
    if (base.isEmpty()) {
        base = dictionaryBase(QString::fromLatin1(fallbackLanguage));
    }
    if (!base.isEmpty()) {
        m_hunspell =
            std::make_unique<Hunspell>(QString(base + QLatin1String(".aff")).toLocal8Bit().constData(),
                                       QString(base + QLatin1String(".dic")).toLocal8Bit().constData());
    }
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::isCorrect(QStringView word) const
{
    if (!m_hunspell || word.isEmpty() || word.size() > longestWord) {
        return true;
    }
    // The std::string overload: the char* one is deprecated and takes the
    // dictionary's legacy path.
    const std::string utf8 = word.toUtf8().toStdString();
    return m_hunspell->spell(utf8);
}

std::vector<std::pair<int, int>> SpellChecker::misspellings(const QString& text) const
{
    std::vector<std::pair<int, int>> result;
    if (!m_hunspell) {
        return result;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = 0;
    while (start >= 0 && start < text.size()) {
        const int end = finder.toNextBoundary();
        if (end < 0) {
            break;
        }
        QStringView word = QStringView(text).mid(start, end - start);
        // Trailing apostrophes are quotation marks, not part of the word.
        while (!word.isEmpty() && (word.back() == u'\'' || word.back() == u'\u2019')) {
            word.chop(1);
        }
        const bool letters = !word.isEmpty() && word.front().isLetter() &&
                             std::all_of(word.begin(), word.end(), isWordCharacter);
        if (letters && !isCorrect(word)) {
            result.emplace_back(start, int(word.size()));
        }
        start = end;
    }
    return result;
}

} // namespace tarno
