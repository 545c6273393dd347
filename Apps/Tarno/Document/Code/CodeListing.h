#pragma once

// A source file shown as a coloured listing with line numbers. The numbers
// are display-only text (DisplayOnlyText.h): textSkippingDisplayOnly() of a
// listing gives back the file's text exactly.

#include "Document/Code/LanguageSyntax.h"
#include "Document/Code/SyntaxTheme.h"

#include <QMimeType>
#include <QString>

#include <memory>

class QTextCursor;
class QTextDocument;

namespace tarno {

class CodeListing
{
public:
    CodeListing() = delete;

    // Whether a content type is source code, a script or a markup or data
    // language the highlighter knows (HTML, XML, JSON, YAML, CSS, Markdown,
    // property lists), itself or through its parent types.
    static bool isCodeFile(const QMimeType& type);

    // The listing of `text`: one paragraph per line (split at "\n"; a final
    // "\n" gives a last, empty, numbered line), each line coloured by the
    // highlighter with an open block comment carried from line to line and
    // led by its number, right-aligned to the width of the last number and
    // followed by two spaces, in grey. The result watches its display-only
    // text (watchDisplayOnlyText); the caller owns it.
    static std::unique_ptr<QTextDocument> highlight(const QString& text, const LanguageSyntax& language,
                                                    const SyntaxTheme& theme);
    // The same, inserted at the cursor.
    static void insertListing(QTextCursor& cursor, const QString& text, const LanguageSyntax& language,
                              const SyntaxTheme& theme);
};

} // namespace tarno
