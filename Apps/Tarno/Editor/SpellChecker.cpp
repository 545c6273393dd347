#include "Editor/SpellChecker.h"

#include "Editor/DictionaryExcerpt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <hunspell.hxx>

#include <algorithm>
#include <atomic>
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

std::unique_ptr<Hunspell> loadDictionary(const QString& base)
{
    return std::make_unique<Hunspell>(QString(base + QLatin1String(".aff")).toLocal8Bit().constData(),
                                      QString(base + QLatin1String(".dic")).toLocal8Bit().constData());
}

// The installed dictionaries other than `own` whose names say they are of
// `language` ("en" takes en_GB, en_AU...) or of English, one per name.
QStringList variantBases(const QString& own, const QString& language)
{
    const auto belongs = [](const QString& name, QStringView code) {
        return name == code ||
               (name.startsWith(code) && name.size() > code.size() && name[code.size()] == u'_');
    };
    QStringList names;
    QStringList bases;
    const QString ownFile = QFileInfo(own + QLatin1String(".dic")).canonicalFilePath();
    for (const char* folder : dictionaryFolders) {
        const QDir dir(QString::fromLatin1(folder));
        for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files, QDir::Name)) {
            const QString name = aff.completeBaseName();
            const QString base = aff.absolutePath() + u'/' + name;
            const QFileInfo dic(base + QLatin1String(".dic"));
            if (names.contains(name) || !dic.exists() || dic.canonicalFilePath() == ownFile ||
                !(belongs(name, language) || belongs(name, u"en"))) {
                continue;
            }
            names.append(name);
            bases.append(base);
        }
    }
    return bases;
}

// Two words of one length that differ only in two neighbouring letters,
// swapped, whatever their capitals.
bool isNeighbourSwap(QStringView word, QStringView guess)
{
    if (word.size() != guess.size()) {
        return false;
    }
    const QString a = word.toString().toCaseFolded();
    const QString b = guess.toString().toCaseFolded();
    if (a.size() != b.size()) {
        return false;
    }
    qsizetype i = 0;
    while (i < a.size() && a[i] == b[i]) {
        ++i;
    }
    return i + 1 < a.size() && a[i] != a[i + 1] && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           QStringView(a).mid(i + 2) == QStringView(b).mid(i + 2);
}

} // namespace

namespace {

std::shared_future<std::shared_ptr<SpellChecker>>& sharedLoad()
{
    static std::shared_future<std::shared_ptr<SpellChecker>> load;
    return load;
}

// Set by the loading thread once the checker is made: its future is ready
// a moment later.
std::atomic<bool> checkerMade = false;

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> done;
};

// Main thread only.
std::vector<Waiting>& waiting()
{
    static std::vector<Waiting> list;
    return list;
}

void callWaiting()
{
    for (Waiting& entry : std::exchange(waiting(), {})) {
        if (entry.context) {
            entry.done();
        }
    }
}

} // namespace

void SpellChecker::preload()
{
    static std::once_flag started;
    std::call_once(started, [] {
        const QString language = userLanguage();
        sharedLoad() = std::async(std::launch::async, [language] {
                           auto checker = std::make_shared<SpellChecker>(language);
                           // Those that asked before this point are called
                           // by the posted call; those after it see the flag.
                           checkerMade = true;
                           if (QCoreApplication* application = QCoreApplication::instance()) {
                               QMetaObject::invokeMethod(application, &callWaiting, Qt::QueuedConnection);
                           }
                           return checker;
                       }).share();
    });
}

SpellChecker* SpellChecker::loaded()
{
    preload();
    return checkerMade ? &shared() : nullptr;
}

void SpellChecker::whenLoaded(QObject* context, std::function<void()> done)
{
    if (loaded()) {
        done();
        return;
    }
    waiting().push_back(Waiting{context, std::move(done)});
}

SpellChecker& SpellChecker::shared()
{
    preload();
    SpellChecker& checker = *sharedLoad().get();
    static const bool personal = [&checker] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!folder.isEmpty()) {
            checker.setPersonalWordList(folder + QLatin1String("/personal-words.txt"));
        }
        return true;
    }();
    Q_UNUSED(personal);
    return checker;
}

QString SpellChecker::userLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty()) {
            continue;
        }
        // "en_GB.UTF-8", "sr_RS@latin": the dictionary is named by the
        // language and the country alone.
        const QString name = value.section(u'.', 0, 0).section(u'@', 0, 0);
        if (name.isEmpty() || name == u"C" || name == u"POSIX") {
            break;
        }
        return name;
    }
    return QString::fromLatin1(fallbackLanguage);
}

SpellChecker::SpellChecker(const QString& language)
{
    QString base = dictionaryBase(language);
    if (base.isEmpty()) {
        base = dictionaryBase(QString::fromLatin1(fallbackLanguage));
    }
    if (base.isEmpty()) {
        return;
    }
    m_hunspell = loadDictionary(base);
    m_base = base;
}

bool SpellChecker::acceptedByVariant(QStringView word) const
{
    if (m_base.isEmpty()) {
        return false;
    }
    // Looked for each time: a correction is rare, and a dictionary installed
    // since launch counts at once.
    const QStringList others = variantBases(m_base, QFileInfo(m_base).fileName().section(u'_', 0, 0));
    return std::any_of(others.begin(), others.end(),
                       [word](const QString& other) { return DictionaryExcerpt(other, word).knowsWord(); });
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::isCorrect(QStringView word) const
{
    if (!m_hunspell || word.isEmpty() || word.size() > longestWord) {
        return true;
    }
    if (!m_ignored.isEmpty() && m_ignored.contains(word.toString())) {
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

QStringList SpellChecker::suggestions(QStringView word) const
{
    QStringList result;
    if (!m_hunspell || isCorrect(word)) {
        return result;
    }
    for (const std::string& guess : m_hunspell->suggest(word.toUtf8().toStdString())) {
        result.append(QString::fromStdString(guess));
    }
    return result;
}

std::optional<QString> SpellChecker::confidentCorrection(QStringView word) const
{
    // Short words and capitals-only words (abbreviations) are left alone:
    // too many words lie one swap away from them.
    const bool capitalsOnly = std::none_of(word.begin(), word.end(), [](QChar c) { return c.isLower(); });
    // A capital inside a word ("inB", "iPhone") makes it a name or a code
    // written so on purpose, not a slip of the fingers.
    const bool innerCapital = std::any_of(word.begin() + 1, word.end(), [](QChar c) { return c.isUpper(); });
    if (word.size() < 3 || capitalsOnly || innerCapital || isCorrect(word)) {
        return std::nullopt;
    }
    // A word made of the same letters in another order is another word
    // ("Centred" is no slip for "Credent"): only a swap of two neighbours is
    // the slip of a finger.
    std::optional<QString> found;
    for (const QString& guess : suggestions(word)) {
        if (!isNeighbourSwap(word, guess)) {
            continue;
        }
        if (found && found->compare(guess, Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        if (!found) {
            found = guess;
        }
    }
    // Spelled right in another English, or the other variant of the user's
    // language, the word is what the user meant.
    if (!found || acceptedByVariant(word)) {
        return std::nullopt;
    }
    if (word.front().isUpper() && found->front().isLower()) {
        (*found)[0] = found->front().toUpper();
    }
    return found;
}

void SpellChecker::ignore(const QString& word)
{
    if (!word.isEmpty() && !m_ignored.contains(word)) {
        m_ignored.insert(word);
        ++m_revision;
    }
}

void SpellChecker::learn(const QString& word)
{
    if (word.isEmpty() || !m_hunspell) {
        return;
    }
    m_hunspell->add(word.toUtf8().toStdString());
    ++m_revision;
    if (m_personalWordList.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(m_personalWordList).absolutePath());
    QFile file(m_personalWordList);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        file.write(word.toUtf8() + '\n');
    }
}

void SpellChecker::setPersonalWordList(const QString& path)
{
    m_personalWordList = path;
    QFile file(path);
    if (!m_hunspell || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).trimmed();
        if (!word.isEmpty() && word.size() <= longestWord) {
            m_hunspell->add(word.toUtf8().toStdString());
        }
    }
    ++m_revision;
}

} // namespace tarno
