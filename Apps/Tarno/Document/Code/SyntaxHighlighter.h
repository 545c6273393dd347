#pragma once

#include "Document/Code/LanguageSyntax.h"
#include "Document/Code/SyntaxTheme.h"

#include <QMimeType>
#include <QString>
#include <QTextCharFormat>

#include <optional>
#include <vector>

namespace tarno {

// One coloured piece of a highlighted line.
struct HighlightedRun
{
    QString text;
    QTextCharFormat format;
};

// The runs of one line, in order; their texts joined are exactly the line.
using HighlightedLine = std::vector<HighlightedRun>;

// Data-driven colouring of source code, line by line. Stateless: the only
// state that spans lines (an open block comment) belongs to the caller.
class SyntaxHighlighter
{
public:
    SyntaxHighlighter() = delete;

    // The language for a file extension (compared in lower case) or, when no
    // extension is given, for the content type's preferred suffix. Nothing
    // when neither names a known language.
    static const LanguageSyntax* language(const std::optional<QMimeType>& contentType,
                                          const std::optional<QString>& fileExtension);

    // Colours one line (without its line end). Every token gets `baseAttrs`
    // with the foreground of its kind; keywords also get the bold monospaced
    // font. `inBlockComment` says on entry whether a block comment is open
    // from an earlier line and on return whether one is still open.
    static HighlightedLine highlightLine(const QString& line, const LanguageSyntax& language,
                                         const SyntaxTheme& theme, const QTextCharFormat& baseAttrs,
                                         bool& inBlockComment);
};

} // namespace tarno
