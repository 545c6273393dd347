/*
 * Stores and reads the editor's own attributes as custom properties of Qt's text formats. The
 * typed getters look at the stored variant's type before they convert it. Paragraph writers spread
 * a value over the block's formats and its characters, and paragraph readers look at the first
 * character and then the block format, so the two sides agree. The ids of unplaced notes are kept
 * on the document object itself, which is why copying a text has functions of its own here.
 */
#include "Document/Text/TextAttributes.h"

#include "Document/Text/BlockCharFormat.h"
#include "TarnoEngine/EngineAttributeKeys.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <array>

namespace tarno {

namespace {

constexpr std::array engineKeyList{
    TextKeys::tarnoParagraphBg,   TextKeys::tarnoTopBorder,       TextKeys::tarnoLeftBorder,
    TextKeys::tarnoBottomBorder,  TextKeys::tarnoListType,        TextKeys::tarnoCodeLanguage,
    TextKeys::tarnoTaskListState, TextKeys::tarnoBlockquoteLevel, TextKeys::tarnoRightBorder,
};

// textKeyNamed searches this list and idsAreDistinct checks it, so a key declared but not entered
// here cannot be found by name, and a clash of its id goes unnoticed.
constexpr std::array allKeyList{
    TextKeys::tarnoParagraphBg,
    TextKeys::tarnoTopBorder,
    TextKeys::tarnoLeftBorder,
    TextKeys::tarnoBottomBorder,
    TextKeys::tarnoListType,
    TextKeys::tarnoCodeLanguage,
    TextKeys::tarnoTaskListState,
    TextKeys::tarnoBlockquoteLevel,
    TextKeys::tarnoRightBorder,
    TextKeys::paragraphStyleName,
    TextKeys::comment,
    TextKeys::commentId,
    TextKeys::commentAuthor,
    TextKeys::commentDate,
    TextKeys::commentInitials,
    TextKeys::moreComments,
    TextKeys::footnoteId,
    TextKeys::footnoteText,
    TextKeys::tocBlock,
    TextKeys::sectionBreak,
    TextKeys::imageWrapMode,
    TextKeys::mathLatex,
    TextKeys::listMarkerFormat,
    TextKeys::listStart,
    TextKeys::listLabel,
    TextKeys::fileListMarker,
    TextKeys::listLegal,
    TextKeys::listLabelFont,
    TextKeys::listContinues,
    TextKeys::frameSeparator,
    TextKeys::sourceSpacingBefore,
    TextKeys::sourceSpacingAfter,
    TextKeys::imageSource,
    TextKeys::footnoteUid,
    TextKeys::footnoteMark,
    TextKeys::endnoteId,
    TextKeys::endnoteText,
    TextKeys::tabStops,
    TextKeys::rowsMayBreak,
    TextKeys::fileCellMargins,
    TextKeys::tableIndentBeyond,
    TextKeys::rightToLeftRun,
    TextKeys::hiddenText,
    TextKeys::doubleStrike,
    TextKeys::textShadow,
    TextKeys::textOutline,
    TextKeys::embossedText,
    TextKeys::engravedText,
    TextKeys::smallCapsBeneathCapitals,
    TextKeys::fieldSpans,
    TextKeys::bookmarkNames,
    TextKeys::offLineGrid,
    TextKeys::paragraphFrame,
    TextKeys::paragraphMark,
    TextKeys::autoSpacingBefore,
    TextKeys::autoSpacingAfter,
    TextKeys::contextualSpacing,
    TextKeys::fileParagraphStyle,
    TextKeys::largerSpacingBefore,
    TextKeys::linesWithoutFontGap,
    TextKeys::startsPage,
    TextKeys::styleFont,
};

// The engine declares the names; the editor's keys must never drift from them.
static_assert(TextKeys::tarnoParagraphBg.name == EngineAttributeKeys::tarnoParagraphBg);
static_assert(TextKeys::tarnoTopBorder.name == EngineAttributeKeys::tarnoTopBorder);
static_assert(TextKeys::tarnoLeftBorder.name == EngineAttributeKeys::tarnoLeftBorder);
static_assert(TextKeys::tarnoBottomBorder.name == EngineAttributeKeys::tarnoBottomBorder);
static_assert(TextKeys::tarnoListType.name == EngineAttributeKeys::tarnoListType);
static_assert(TextKeys::tarnoCodeLanguage.name == EngineAttributeKeys::tarnoCodeLanguage);
static_assert(TextKeys::tarnoTaskListState.name == EngineAttributeKeys::tarnoTaskListState);
static_assert(TextKeys::tarnoBlockquoteLevel.name == EngineAttributeKeys::tarnoBlockquoteLevel);
static_assert(TextKeys::tarnoRightBorder.name == EngineAttributeKeys::tarnoRightBorder);

// Compares each pair of keys once, at compile time. Two keys sharing an id would overwrite each
// other's value in a format, and two sharing a name would leave textKeyNamed finding only the
// first.
constexpr bool idsAreDistinct()
{
    for (std::size_t i = 0; i < allKeyList.size(); ++i) {
        for (std::size_t j = i + 1; j < allKeyList.size(); ++j) {
            if (allKeyList[i].id == allKeyList[j].id || allKeyList[i].name == allKeyList[j].name)
                return false;
        }
    }
    return true;
}
static_assert(idsAreDistinct(), "every text key needs its own id and name");

// Names of dynamic QObject properties on the document, shared by the getters, the setters and
// cloneWithUnplacedNotes.
const char* const unplacedCommentsProperty = "tarnoUnplacedCommentIDs";
const char* const unplacedFootnotesProperty = "tarnoUnplacedFootnoteIDs";

// Visits the blocks from the one holding the selection's start to the one holding its end, both
// included; with no selection that is a single block. A selection that ends at the very start of a
// paragraph touches it too: with "ab" at 0 and "cd" at 3, selecting 0 to 3 visits both.
template <typename Apply> void forEachTouchedBlock(const QTextCursor& cursor, Apply apply)
{
    QTextDocument* document = cursor.document();
    if (!document)
        return;
    QTextBlock block = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    while (block.isValid()) {
        apply(block);
        // Tested after the call, so that the last block is handled as well.
        if (block == last)
            break;
        block = block.next();
    }
}

// Sets the key on the paragraph's block format, block char format and characters, or removes it
// from all three when the value is absent.
void applyToParagraph(QTextDocument* document, const QTextBlock& block, const TextKey& key,
                      const std::optional<QString>& value)
{
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    // setBlockFormat replaces the whole format, so the change is made on a copy of the present
    // one, which keeps the block's other properties.
    QTextBlockFormat blockFormat = block.blockFormat();
    QTextCharFormat blockChars = block.charFormat();
    // Holds nothing but the key, so that merging it leaves fonts, colours and other keys of the
    // characters as they are.
    QTextCharFormat chars;
    if (value) {
        setValue(blockFormat, key, *value);
        setValue(blockChars, key, *value);
        setValue(chars, key, *value);
    } else {
        clearValue(blockFormat, key);
        clearValue(blockChars, key);
    }
    cursor.setBlockFormat(blockFormat);
    setBlockCharFormat(cursor, blockChars);
    // A block's length counts its separator, so an empty paragraph has length 1 and no characters
    // to format. "ab" at position 10 has length 3, and the selection runs from 10 to 12, short of
    // the separator.
    if (block.length() > 1) {
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        if (value) {
            cursor.mergeCharFormat(chars);
        } else {
            // mergeCharFormat cannot remove a property: rewrite each fragment.
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                QTextCharFormat format = fragment.charFormat();
                if (!format.hasProperty(key.id))
                    continue;
                format.clearProperty(key.id);
                QTextCursor fragmentCursor(document);
                fragmentCursor.setPosition(fragment.position());
                fragmentCursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                // This replaces the fragment's format outright, which is what makes the removed
                // key go; the rest comes back from the copy.
                fragmentCursor.setCharFormat(format);
            }
        }
    }
}

} // namespace

std::span<const TextKey> engineKeys()
{
    return engineKeyList;
}

std::span<const TextKey> allTextKeys()
{
    return allKeyList;
}

// The pointer leads into the static key list, so it stays valid and the caller does not own it.
const TextKey* textKeyNamed(QStringView name)
{
    for (const TextKey& key : allKeyList) {
        if (name == QLatin1StringView(key.name.data(), qsizetype(key.name.size())))
            return &key;
    }
    return nullptr;
}

std::optional<QString> stringValue(const QTextFormat& format, const TextKey& key)
{
    const QVariant value = format.property(key.id);
    // A missing property is an invalid variant and fails this test too. Without the test toString
    // would turn a stored number 3 into "3".
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<int> intValue(const QTextFormat& format, const TextKey& key)
{
    const QVariant value = format.property(key.id);
    // Whole-number types only: a stored double, bool or the string "3" counts as absent.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return value.toInt();
    default:
        return std::nullopt;
    }
}

bool boolValue(const QTextFormat& format, const TextKey& key)
{
    const QVariant value = format.property(key.id);
    // A stored integer 1 is not a flag and reads as false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<double> numberValue(const QTextFormat& format, const TextKey& key)
{
    const QVariant value = format.property(key.id);
    // Integers are refused here, so a number key must be set with a double: 12.0 is read back, 12
    // is not.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return std::nullopt;
    return value.toDouble();
}

// Asks only whether something is stored, whatever its type, so it can be true where a typed getter
// finds nothing.
bool hasValue(const QTextFormat& format, const TextKey& key)
{
    return format.hasProperty(key.id);
}

void setValue(QTextFormat& format, const TextKey& key, const QString& value)
{
    format.setProperty(key.id, value);
}

void setValue(QTextFormat& format, const TextKey& key, int value)
{
    format.setProperty(key.id, value);
}

// The argument's C++ type picks the overload and with it the type the getters will accept. A bare
// string literal would end up here, since a pointer converts to bool before it converts to
// QString.
void setValue(QTextFormat& format, const TextKey& key, bool value)
{
    format.setProperty(key.id, value);
}

void setValue(QTextFormat& format, const TextKey& key, double value)
{
    format.setProperty(key.id, value);
}

void clearValue(QTextFormat& format, const TextKey& key)
{
    format.clearProperty(key.id);
}

QTextCharFormat firstCharacterFormat(const QTextBlock& block)
{
    const auto it = block.begin();
    if (!it.atEnd())
        return it.fragment().charFormat();
    return block.charFormat();
}

std::optional<QString> paragraphString(const QTextBlock& block, const TextKey& key)
{
    // A value of the wrong type at the first character counts as absent, so the block format is
    // asked then too.
    if (auto value = stringValue(firstCharacterFormat(block), key))
        return value;
    return stringValue(block.blockFormat(), key);
}

std::optional<int> paragraphInt(const QTextBlock& block, const TextKey& key)
{
    if (auto value = intValue(firstCharacterFormat(block), key))
        return value;
    return intValue(block.blockFormat(), key);
}

void setParagraphValue(const QTextCursor& cursor, const TextKey& key, const QString& value)
{
    // Each block takes several cursor edits, which the caller's edit block joins into one undo
    // step.
    forEachTouchedBlock(
        cursor, [&](const QTextBlock& block) { applyToParagraph(cursor.document(), block, key, value); });
}

void clearParagraphValue(const QTextCursor& cursor, const TextKey& key)
{
    forEachTouchedBlock(cursor, [&](const QTextBlock& block) {
        // The absent value is what tells applyToParagraph to remove the key.
        applyToParagraph(cursor.document(), block, key, std::nullopt);
    });
}

std::optional<ListTypeValue> parseListType(const QString& value)
{
    // Empty pieces are dropped, so ":2" leaves one piece and is refused. Pieces after the second
    // are ignored: "task:1:x" reads as kind "task" at level 1.
    const QStringList pieces = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int level = pieces[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    return ListTypeValue{pieces[0], level};
}

// Builds what parseListType takes apart: false and 2 give "numbered:2". Task items are not made
// here.
QString listTypeValue(bool bullet, int level)
{
    return (bullet ? QStringLiteral("bullet:") : QStringLiteral("numbered:")) + QString::number(level);
}

QStringList unplacedCommentIds(const QTextDocument& document)
{
    // A document without the property gives an empty list.
    return document.property(unplacedCommentsProperty).toStringList();
}

void setUnplacedCommentIds(QTextDocument& document, const QStringList& ids)
{
    document.setProperty(unplacedCommentsProperty, ids);
}

QStringList unplacedFootnoteIds(const QTextDocument& document)
{
    return document.property(unplacedFootnotesProperty).toStringList();
}

void setUnplacedFootnoteIds(QTextDocument& document, const QStringList& ids)
{
    // An empty list still leaves a valid property behind, which recordsUnplacedFootnotes tells
    // apart from one never set.
    document.setProperty(unplacedFootnotesProperty, ids);
}

std::unique_ptr<QTextDocument> cloneText(const QTextDocument& document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    const QTextBlock first = document.begin();
    if (copy->begin().blockFormat() != first.blockFormat() ||
        copy->begin().charFormat() != first.charFormat()) {
        // Undo is switched off so that restoring the formats does not become a step the user of
        // the copy could take back.
        const bool undo = copy->isUndoRedoEnabled();
        // Setting formats marks a document as modified, so the copy's own state is noted here and
        // put back last.
        const bool modified = copy->isModified();
        copy->setUndoRedoEnabled(false);
        // A new cursor stands at position 0, in the first block, which is the one to mend.
        QTextCursor start(copy.get());
        start.setBlockFormat(first.blockFormat());
        start.setBlockCharFormat(first.charFormat());
        copy->setUndoRedoEnabled(undo);
        copy->setModified(modified);
    }
    return copy;
}

std::unique_ptr<QTextDocument> cloneWithUnplacedNotes(const QTextDocument& document)
{
    std::unique_ptr<QTextDocument> copy = cloneText(document);
    for (const char* property : {unplacedCommentsProperty, unplacedFootnotesProperty}) {
        const QVariant ids = document.property(property);
        // Copied only where set, so that a text which never recorded its unplaced notes does not
        // seem to have done so once copied.
        if (ids.isValid())
            copy->setProperty(property, ids);
    }
    return copy;
}

bool recordsUnplacedFootnotes(const QTextDocument& document)
{
    // Tests for the property and not for ids: an empty list says that every footnote was placed,
    // while a missing one says nothing.
    return document.property(unplacedFootnotesProperty).isValid();
}

} // namespace tarno
