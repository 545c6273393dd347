#include "Editor/TypingSubstitutions.h"

#include "Editor/SpellChecker.h"

#include <QTextCursor>
#include <QTextDocument>

namespace tarno {

namespace {

constexpr char16_t leftDoubleQuote = u'\u201C';
constexpr char16_t rightDoubleQuote = u'\u201D';
constexpr char16_t leftSingleQuote = u'\u2018';
constexpr char16_t rightSingleQuote = u'\u2019';
constexpr char16_t enDash = u'\u2013';
constexpr char16_t emDash = u'\u2014';

// The character at a position, or a null one outside the text. A paragraph
// start reads as the paragraph separator before it.
QChar characterAt(const QTextDocument& text, int position)
{
    return position < 0 ? QChar() : text.characterAt(position);
}

// Where a quotation or a word may begin: the start of the text or of a
// line, after white space, an opening bracket or quote, or a dash.
bool startsSomething(QChar before)
{
    if (before.isNull() || before.isSpace()) {
        return true;
    }
    switch (before.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_Dash:
        return true;
    default:
        return before == leftDoubleQuote || before == leftSingleQuote || before == u'"';
    }
}

// Replaces [from, to) by `text` in the format of the first character
// replaced, as one undo step of its own.
void replace(QTextDocument& document, int from, int to, const QString& text)
{
    QTextCursor edit(&document);
    edit.setPosition(from + 1);
    const QTextCharFormat format = edit.charFormat();
    edit.setPosition(from);
    edit.setPosition(to, QTextCursor::KeepAnchor);
    edit.beginEditBlock();
    edit.insertText(text, format);
    edit.endEditBlock();
}

bool correctWord(QTextDocument& document, int end, const SpellChecker& checker)
{
    int start = end;
    while (start > 0 &&
           (characterAt(document, start - 1).isLetter() || characterAt(document, start - 1).isMark())) {
        --start;
    }
    // A word glued to digits, a path, an address or an apostrophe is not a
    // word the dictionary can judge.
    if (start == end || !startsSomething(characterAt(document, start - 1))) {
        return false;
    }
    QTextCursor word(&document);
    word.setPosition(start);
    word.setPosition(end, QTextCursor::KeepAnchor);
    const std::optional<QString> correction = checker.confidentCorrection(word.selectedText());
    if (!correction) {
        return false;
    }
    replace(document, start, end, *correction);
    return true;
}

bool makeDash(QTextDocument& document, int typedAt)
{
    // Exactly two hyphens before the character just typed: three or more
    // are a rule or a drawing, not a dash.
    if (characterAt(document, typedAt - 1) != u'-' || characterAt(document, typedAt - 2) != u'-' ||
        characterAt(document, typedAt - 3) == u'-') {
        return false;
    }
    // Set apart by spaces, the dash is an en dash; between two words, an
    // em dash.
    const bool spaced = characterAt(document, typedAt - 3) == u' ' && characterAt(document, typedAt) == u' ';
    replace(document, typedAt - 2, typedAt, QString(QChar(spaced ? enDash : emDash)));
    return true;
}

bool curlQuote(QTextDocument& document, int typedAt)
{
    const QChar quote = characterAt(document, typedAt);
    if (quote != u'"' && quote != u'\'') {
        return false;
    }
    const bool opening = startsSomething(characterAt(document, typedAt - 1));
    const char16_t curly = quote == u'"' ? (opening ? leftDoubleQuote : rightDoubleQuote)
                                         : (opening ? leftSingleQuote : rightSingleQuote);
    replace(document, typedAt, typedAt + 1, QString(QChar(curly)));
    return true;
}

// A word ends with white space or with punctuation that cannot stand
// inside one (a hyphen or an apostrophe can).
bool endsWord(QChar c)
{
    return c.isSpace() || (c.isPunct() && c != u'-' && c != u'\'' && c != rightSingleQuote);
}

} // namespace

bool TypingSubstitutions::apply(QTextCursor& caret, const QString& typed, const SpellChecker& checker) const
{
    QTextDocument* document = caret.document();
    if (!document || typed.isEmpty() || caret.hasSelection() || !any()) {
        return false;
    }
    const QChar last = typed.back();
    // Only right after the typing, with the typed character before the caret.
    if (characterAt(*document, caret.position() - 1) != last) {
        return false;
    }
    bool changed = false;
    if (spelling && endsWord(last)) {
        changed |= correctWord(*document, caret.position() - 1, checker);
    }
    if (dashes && last != u'-') {
        changed |= makeDash(*document, caret.position() - 1);
    }
    if (quotes) {
        changed |= curlQuote(*document, caret.position() - 1);
    }
    return changed;
}

} // namespace tarno
