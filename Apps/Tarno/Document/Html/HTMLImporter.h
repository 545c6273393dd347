#pragma once

// Opens an HTML file as editor text: Qt's HTML reader builds the text, then
// fonts and paragraph spacing are brought into the editor's look.

#include "Document/Text/DocumentFonts.h"

#include <QString>

#include <memory>

class QTextDocument;

namespace tarno {

class HTMLImporter
{
public:
    HTMLImporter() = delete;

    // The family used when the user has chosen none.
    static QString fallbackFamily() { return defaultSansFamily(); }

    // The text of `html`, or null when it cannot be read (text that is not
    // valid UTF-16, so that no UTF-8 form of it exists). `defaultFamily` is
    // the user's default font family; empty means fallbackFamily().
    //
    // Every text run takes that family at its own size, bold and italic;
    // runs in a monospaced or Courier face become Courier at 13 points.
    // Paragraphs get minimum spacings by their first character's size and
    // weight, and a line height of at least 1.05 times (else 1.15).
    //
    // No resource is loaded: pictures inline as "data:" URLs become
    // pictures of the editor's own kind; pictures naming files or network
    // addresses are left out, and the returned document refuses to load
    // anything later. The caller owns the result.
    static std::unique_ptr<QTextDocument> parse(const QString& html, const QString& defaultFamily = {});

    // Turns the pictures Qt's reader left as URLs into pictures of the
    // editor's own kind, which keep their bytes for a save: inline "data:"
    // pictures are decoded, every other one is removed unread.
    static void adoptPictures(QTextDocument& document);
};

} // namespace tarno
