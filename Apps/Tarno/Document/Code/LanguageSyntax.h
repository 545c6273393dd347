#pragma once

#include <QChar>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tarno {

// What the highlighter needs to know about one language. The 22 instances
// are built once, on first use (thread-safe), and never change afterwards.
// Words in the three sets match exactly, case included.
struct LanguageSyntax
{
    QString name;
    QSet<QString> keywords;
    QSet<QString> typeKeywords;
    QSet<QString> builtinConstants;
    std::optional<QString> lineComment;
    std::optional<QString> blockCommentStart;
    std::optional<QString> blockCommentEnd;
    std::vector<QChar> stringDelimiters;
    std::optional<QString> multilineStringDelimiter;
    QString numberPattern; // descriptive only: the tokenizer has its own number rule
    std::optional<QString> preprocessor;

    static const LanguageSyntax& swift();
    static const LanguageSyntax& python();
    static const LanguageSyntax& javascript();
    static const LanguageSyntax& typescript();
    static const LanguageSyntax& java();
    static const LanguageSyntax& c();
    static const LanguageSyntax& cpp();
    static const LanguageSyntax& csharp();
    static const LanguageSyntax& go();
    static const LanguageSyntax& rust();
    static const LanguageSyntax& ruby();
    static const LanguageSyntax& php();
    static const LanguageSyntax& html();
    static const LanguageSyntax& css();
    static const LanguageSyntax& json();
    static const LanguageSyntax& xml();
    static const LanguageSyntax& shell();
    static const LanguageSyntax& sql();
    static const LanguageSyntax& yaml();
    static const LanguageSyntax& markdown();
    static const LanguageSyntax& r();
    static const LanguageSyntax& kotlin();
};

} // namespace tarno
