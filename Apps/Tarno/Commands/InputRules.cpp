/*
 * Turns Markdown just typed at the caret into styling, working on text that is already in the
 * document. The entry point screens out places where no rule may run, tries the block rules in a
 * Body paragraph and falls back to the inline rules. The first rule that matches swaps the typed
 * marks for the styled result inside one edit block, sets the caret and returns a record of the
 * text and range before and after. That record is stamped by a replaceable clock and left on the
 * coordinator. A flag on the coordinator, held for the whole run, stops the rules' own edits from
 * starting them again.
 */
#include "Commands/InputRules.h"

#include "Commands/CommandFonts.h"
#include "Commands/CommandTarget.h"
#include "Commands/CommandText.h"
#include "Commands/ListCommands.h"
#include "Commands/ListHelper.h"
#include "Commands/ParagraphStyleCommands.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditorCoordinator.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <array>

namespace tarno::RichTextCommands {

namespace {

using Conversion = RichTextEditorCoordinator::LastMarkdownConversion;

// Handing out a reference to the one static function lets setInputRuleClock replace what
// inputRuleNow calls.
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    return now;
}

// Paragraph ends inside the range come back as U+2029, not as a newline, because selectedText
// writes them so.
QString textBetween(QTextDocument* document, int from, int to)
{
    QTextCursor cursor(document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void placeCaret(PageTextItem* item, int position)
{
    QTextCursor caret = item->textCursor();
    caret.setPosition(position);
    item->setTextCursor(caret);
}

struct BlockPrefix
{
    const char* prefix;
    const char* styleName;
};
// Each prefix ends in its blank, so "# " cannot match a line starting "## " and the order of the
// entries does not matter.
constexpr std::array<BlockPrefix, 5> stylePrefixes{{{"#### ", "Heading 4"},
                                                    {"### ", "Heading 3"},
                                                    {"## ", "Heading 2"},
                                                    {"# ", "Heading 1"},
                                                    {"> ", "Quote"}}};

// The conversion's own edits reach the coordinator like any other; this
// keeps them from running the rules again.
struct ApplyingRule
{
    RichTextEditorCoordinator* coordinator;
    explicit ApplyingRule(RichTextEditorCoordinator* c) : coordinator(c)
    {
        coordinator->setApplyingInputRule(true);
    }
    // Clearing the flag in the destructor covers each way out of the scope that holds it.
    ~ApplyingRule() { coordinator->setApplyingInputRule(false); }
    // A copy would clear the flag when it died, while the first object still relied on it.
    ApplyingRule(const ApplyingRule&) = delete;
    ApplyingRule& operator=(const ApplyingRule&) = delete;
};

// Tries the style prefixes, then the list markers, then the dash rule, and returns at the first
// that fits. When none fits, the document has not been touched, so the caller may go on with the
// same block and caret.
std::optional<Conversion> checkBlockLevelRule(PageTextItem* item, const QTextBlock& block, int caret,
                                              const QString& typed)
{
    QTextDocument* document = item->document();
    const int start = block.position();
    const QString text = block.text();
    // Text and range of the whole paragraph before any edit; the list and dash branches start
    // their record from this. It has to be taken here, since the edits below change the block.
    const Conversion original{text, {start, int(text.size())}, {}, {}, {}, {}};

    if (typed.endsWith(QLatin1Char(' '))) {
        // What follows a page or section break starts a page: a prefix
        // typed there styles the text after the break alone.
        const int afterBreak = [&] {
            // Searches back from the caret for the nearest break. In "abc", a form feed and "# "
            // with the caret at 6, the break is at index 3, so the line starts at 4.
            for (int k = std::min(caret - start, int(text.size())); k-- > 0;) {
                if (text[k] == QChar(0x0C) || text[k] == QChar(0x1D))
                    return k + 1;
            }
            return 0;
        }();
        const QString line = text.mid(afterBreak);
        for (const BlockPrefix& rule : stylePrefixes) {
            const QString prefix = QString::fromLatin1(rule.prefix);
            // The caret must stand right behind the prefix; otherwise a blank typed later in a
            // line that happens to begin with "# " would convert it.
            if (!line.startsWith(prefix) || caret != start + afterBreak + prefix.size()) {
                continue;
            }
            QTextCursor edit(document);
            // Edit blocks nest in Qt, so the changes applyParagraphStyle makes to this document
            // before the matching endEditBlock join the same undo step.
            edit.beginEditBlock();
            int lineStart = start;
            if (afterBreak > 0) {
                // The break ends the paragraph before, so that the text
                // on the page it ends keeps its own style.
                QTextCursor typedText(document);
                // A cursor's character format is that of the character before it, so one position
                // further in gives the look of the typed prefix and not that of the break.
                typedText.setPosition(start + afterBreak + 1);
                edit.setPosition(start + afterBreak);
                edit.insertBlock(edit.blockFormat(), typedText.charFormat());
                // insertBlock leaves the cursor at the start of the new paragraph, one position
                // further on than the line was. The positions below must count from here.
                lineStart = edit.position();
            }
            edit.setPosition(lineStart);
            edit.setPosition(lineStart + int(prefix.size()), QTextCursor::KeepAnchor);
            edit.removeSelectedText();
            // The style command gets its target from the item, so the caret has to be in the
            // split-off paragraph before it is called.
            placeCaret(item, lineStart);
            applyParagraphStyle(QString::fromLatin1(rule.styleName), CommandTarget(item));
            edit.endEditBlock();
            // Only the line after the break is recorded, at its position after the split, so the
            // range does not reach into the paragraph before.
            Conversion done{line, {lineStart, int(line.size())}, {}, {}, {}, {}};
            const QTextBlock converted = document->findBlock(lineStart);
            // A block's length counts its paragraph separator, which is not part of the converted
            // text.
            done.convertedRange = {lineStart, converted.length() - 1};
            done.convertedText = converted.text();
            done.styleName = QString::fromLatin1(rule.styleName);
            return done;
        }
        static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.\\s"));
        const QRegularExpressionMatch match = numbered.match(text);
        const bool bullet = text.startsWith(QLatin1String("- ")) || text.startsWith(QLatin1String("* "));
        // Length of the typed marker with its blank: 2 for a bullet, 4 for "12. ", and 0 when
        // there is none.
        const int typedLength = bullet ? 2 : match.hasMatch() ? int(match.capturedLength(0)) : 0;
        if (typedLength > 0 && caret == start + typedLength) {
            QTextCursor edit(document);
            edit.beginEditBlock();
            edit.setPosition(start);
            edit.setPosition(start + typedLength, QTextCursor::KeepAnchor);
            // The typed marker goes first, because setListStyle puts its own marker and a TAB at
            // the paragraph's start.
            edit.removeSelectedText();
            placeCaret(item, start);
            setListStyle(bullet ? QStringLiteral("{disc}") : QStringLiteral("{decimal}"),
                         CommandTarget(item));
            edit.endEditBlock();
            const QTextBlock converted = document->findBlock(start);
            // Position just after the TAB: a marker of one character has its TAB at index 1, which
            // gives 2. Without a TAB, indexOf returns -1 and the sum is 0, the paragraph's start.
            const int afterMarker = int(converted.text().indexOf(QLatin1Char('\t'))) + 1;
            placeCaret(item, start + afterMarker);
            Conversion done = original;
            done.convertedRange = {start, afterMarker};
            done.convertedText = converted.text().left(afterMarker);
            done.styleName = bullet ? QStringLiteral("Bullet List") : QStringLiteral("Numbered List");
            return done;
        }
    }

    const QString trimmed = text.trimmed();
    // Fires on the dash that makes the third, with the caret at the paragraph's end. Blanks around
    // the dashes are allowed, but any other character makes the count differ from the trimmed
    // length.
    if (typed.endsWith(QLatin1Char('-')) && caret == start + text.size() && trimmed.size() >= 3 &&
        trimmed.count(QLatin1Char('-')) == trimmed.size()) {
        QTextCursor edit(document);
        // Typing format and paragraph format are both saved before the object takes over the
        // paragraph; the paragraph below the rule is built from them.
        const QTextCharFormat typing = item->textCursor().charFormat();
        edit.beginEditBlock();
        edit.setPosition(start);
        edit.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
        edit.removeSelectedText();
        const QTextBlockFormat paragraph = edit.blockFormat();
        edit.setBlockFormat(objectParagraphFormat());
        edit.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
        // Typing goes on in a fresh paragraph below the rule.
        edit.insertBlock(paragraph, typing);
        edit.endEditBlock();
        // The object is at start and its paragraph end at start + 1, so the fresh paragraph begins
        // at start + 2. The converted range is those same two characters.
        placeCaret(item, start + 2);
        Conversion done = original;
        done.convertedRange = {start, 2};
        done.convertedText = textBetween(document, start, start + 2);
        done.styleName = QStringLiteral("Horizontal Rule");
        return done;
    }
    return std::nullopt;
}

struct InlineRule
{
    QRegularExpression pattern;
    const char* kind;
};

// Bold has to come before italic: on "**a** " the italic pattern would match as well, with "*a*"
// as its inner text. Each pattern ends in a blank and "$", so a match ends where the searched text
// ends.
const std::vector<InlineRule>& inlineRegexes()
{
    // "." of the usual patterns, except that no match crosses a line break
    // inside the paragraph.
    static const std::vector<InlineRule> rules = [] {
        std::vector<InlineRule> made;
        const std::pair<const char*, const char*> table[] = {
            {"\\*\\*([^\\x{2028}]+?)\\*\\* $", "bold"},
            {"\\*([^\\x{2028}]+?)\\* $", "italic"},
            {"`([^\\x{2028}]+?)` $", "code"},
            {"~~([^\\x{2028}]+?)~~ $", "strikethrough"},
        };
        for (const auto& [pattern, kind] : table) {
            QRegularExpression expression(QString::fromLatin1(pattern));
            if (expression.isValid()) {
                made.push_back({expression, kind});
            }
        }
        return made;
    }();
    return rules;
}

// The font a run is drawn with: its own, or what it takes from the text's
// default font where it names none.
QFont drawnFont(const QTextDocument* document, const QTextCharFormat& format)
{
    if (std::optional<QFont> own = fontOf(format)) {
        return *own;
    }
    QFont font = format.font().resolve(document->defaultFont());
    // Weight and slant come from the run alone; a bold or italic default font does not carry over
    // to a run that names neither.
    font.setWeight(format.hasProperty(QTextFormat::FontWeight) ? QFont::Weight(format.fontWeight())
                                                               : QFont::Normal);
    font.setItalic(format.fontItalic());
    return font;
}

void styleInline(const QTextDocument* document, QTextCharFormat& format, const QString& kind)
{
    if (kind == QLatin1String("bold") || kind == QLatin1String("italic")) {
        // Only the weight or the slant changes: the face and size stay those
        // of the text around.
        QFont font = drawnFont(document, format);
        font = kind == QLatin1String("bold") ? withBold(font, true) : withItalic(font, true);
        setFont(format, font);
    } else if (kind == QLatin1String("code")) {
        // Code replaces face, size, weight and slant together, so nothing of the surrounding font
        // remains.
        QFont font(QStringLiteral("Courier"));
        font.setPointSizeF(13);
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        setFont(format, font);
        format.setBackground(QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    } else {
        format.setFontStrikeOut(true);
    }
}

// Replaces the marks and their inner text with the inner text styled, plus a plain blank. For "say
// **hi** " in a paragraph at 0, the match starts at 4 and is 7 long, the inner text starts at 6,
// "hi " takes its place and the caret goes to 4 + 2 + 1 = 7.
std::optional<Conversion> checkInlineLevelRule(PageTextItem* item, const QTextBlock& block, int caret,
                                               const QString& typed)
{
    const int start = block.position();
    if (!typed.endsWith(QLatin1Char(' ')) || caret <= start) {
        return std::nullopt;
    }
    QTextDocument* document = item->document();
    // Cutting the text at the caret lets the patterns' "$" stand for the caret, so a rule also
    // works with text following it.
    const QString before = block.text().left(caret - start);
    for (const InlineRule& rule : inlineRegexes()) {
        const QRegularExpressionMatch match = rule.pattern.match(before);
        if (!match.hasMatch()) {
            continue;
        }
        const QString inner = match.captured(1);
        const int from = start + int(match.capturedStart(0));
        const int length = int(match.capturedLength(0));
        const QString kind = QString::fromLatin1(rule.kind);
        // The format of the first inner character serves the whole inner text, so other formats
        // within the marks are not kept. It must be read before the marks are replaced.
        const QTextCharFormat first = characterFormatAt(document, start + int(match.capturedStart(1)));
        QTextCharFormat styled = first;
        styleInline(document, styled, kind);

        QTextCursor edit(document);
        edit.beginEditBlock();
        edit.setPosition(from);
        edit.setPosition(from + length, QTextCursor::KeepAnchor);
        edit.insertText(inner, styled);
        // The blank keeps the plain look, so typing goes on unstyled.
        edit.insertText(QStringLiteral(" "), first);
        edit.endEditBlock();
        placeCaret(item, from + int(inner.size()) + 1);
        Conversion done;
        done.originalText = match.captured(0);
        done.originalRange = {from, length};
        done.convertedRange = {from, int(inner.size()) + 1};
        done.convertedText = inner + QLatin1Char(' ');
        done.styleName = kind;
        return done;
    }
    return std::nullopt;
}

} // namespace

QDateTime inputRuleNow()
{
    return clock()();
}

// An empty function brings back the system's UTC time, so the stored clock can be called without a
// check.
void setInputRuleClock(std::function<QDateTime()> now)
{
    clock() = now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); };
}

void applyMarkdownInputRules(PageTextItem* item, const QString& typed)
{
    RichTextEditorCoordinator* coordinator = coordinatorOf(item);
    if (!coordinator || coordinator->isApplyingInputRule() || coordinator->isHeaderFooterTextView(item)) {
        return;
    }
    QTextDocument* document = item->document();
    const QTextCursor cursor = item->textCursor();
    // With a selection there is no single caret position to match against.
    if (document->isEmpty() || cursor.hasSelection()) {
        return;
    }
    const int caret = cursor.position();
    const QTextBlock block = document->findBlock(caret);
    if (ListHelper::listFormat(block)) {
        return;
    }
    // A paragraph that stores no style name counts as Body and so gets the block rules.
    const QString styleName = stringValue(firstCharacterFormat(block), TextKeys::paragraphStyleName)
                                  .value_or(QStringLiteral("Body"));
    // Lives until the function returns, so the flag is still set during syncAttributedText.
    const ApplyingRule applying(coordinator);
    std::optional<Conversion> done;
    if (styleName == QLatin1String("Body")) {
        done = checkBlockLevelRule(item, block, caret, typed);
    }
    if (!done) {
        done = checkInlineLevelRule(item, block, caret, typed);
    }
    if (done) {
        done->timestamp = inputRuleNow();
        // Replaced only when a rule fired; other typing leaves the earlier record in place.
        coordinator->lastConversion = std::move(done);
        coordinator->syncAttributedText();
    }
}

} // namespace tarno::RichTextCommands
