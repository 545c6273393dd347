#include "Document/Markdown/MarkdownWriterInternal.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>
#include <QTextTable>

#include <algorithm>

namespace tarno::markdownwriter {

// Paragraphs: what each paragraph is (list item, quote, callout, code,
// heading, rule, table cell...) and the one line it is written as.

namespace {

constexpr char16_t ruleCharacter = 0x2500;
constexpr int minimumRuleLength = 20;

std::vector<Run> runsOf(const QTextBlock& block)
{
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.text().isEmpty())
            continue;
        if (!runs.empty() && runs.back().format == fragment.charFormat())
            runs.back().text += fragment.text();
        else
            runs.push_back({fragment.text(), fragment.charFormat()});
    }
    return runs;
}

// Code spans carry a background; a paragraph of them is text, not a code block.
bool isAllMonospace(const std::vector<Run>& runs)
{
    return !runs.empty() && std::all_of(runs.begin(), runs.end(), [](const Run& run) {
        return isMonoFont(run.format) && !run.format.hasProperty(QTextFormat::BackgroundBrush);
    });
}

// A named style's own bold or italic face is the style's, not emphasis: the
// reader gives it back from the style name.
InlineOptions styledOptions(const QString& styleName, bool suppressBold = false)
{
    InlineOptions options;
    options.suppressBold = suppressBold;
    if (const ParagraphStyleDef* def = paragraphStyleNamed(styleName)) {
        options.suppressBold = options.suppressBold || def->isBold;
        options.suppressItalic = def->isItalic;
    }
    return options;
}

std::optional<int> parseDecimal(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The visible list marker's length with the spaces the reader puts after it
// (one after a task box, two after a bullet or number). Further spaces
// belong to the item's text, which the reader keeps as written.
qsizetype listPrefixLength(const QString& text, int* shownNumber)
{
    if (text.isEmpty())
        return 0;
    // After the marker: a tab, as lists made in the editor and read from
    // RTF have it, or spaces.
    const auto skipSpaces = [&text](qsizetype from, int most) {
        if (from < text.size() && text[from] == u'\t')
            return from + 1;
        for (int i = 0; i < most && from < text.size() && text[from] == u' '; ++i)
            ++from;
        return from;
    };
    const char16_t first = text[0].unicode();
    if (first == 0x2610 || first == 0x2611)
        return skipSpaces(1, 1);
    if (isListGlyph(text[0]))
        return skipSpaces(1, 2);
    const qsizetype dot = text.indexOf(u'.');
    if (dot > 0) {
        if (const auto number = parseDecimal(QStringView(text).left(dot))) {
            if (shownNumber)
                *shownNumber = *number;
            return skipSpaces(dot + 1, 2);
        }
    }
    return 0;
}

// The quote bars and the one space the reader puts after them; further
// spaces belong to the quote's text.
qsizetype quotePrefixLength(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && isQuoteBar(text[n]))
        ++n;
    if (n < text.size() && text[n] == u' ')
        ++n;
    return n;
}

} // namespace

int writtenNumber(const ParaInfo& p)
{
    return p.shownNumber > 0 ? p.shownNumber : 1;
}

ParaInfo Classifier::classify(const QTextBlock& block, QTextTable* table, int position)
{
    const QString text = block.text();
    const QTextCharFormat first = firstCharacterFormat(block);
    const std::vector<Run> runs = runsOf(block);
    ParaInfo info;

    // A cell is a cell even when empty, or an empty cell would end its table.
    if (table) {
        const QTextTableCell cell = table->cellAt(position);
        info.type = BlockType::tableCell;
        info.table = table;
        info.row = cell.row();
        info.column = cell.column();
        info.text = m_inline.write(runs, {info.row == 0, Escape::tableCell, 0});
        return info;
    }
    if (text.isEmpty()) {
        info.language = stringValue(first, TextKeys::tarnoCodeLanguage);
        info.codeLike = info.language.has_value() || isMonoFont(first);
        // "> [!NOTE]" alone reads as an empty callout; it is written back.
        const QString styleName = stringValue(first, TextKeys::paragraphStyleName).value_or(QString());
        if (styleName.startsWith(QLatin1String("Callout:"))) {
            info.type = BlockType::callout;
            info.text = QStringLiteral("> [!") + calloutWord(styleName) + u']';
        }
        return info;
    }

    const QStringView trimmedText = trimHorizontal(text);
    const bool allRule = std::all_of(trimmedText.begin(), trimmedText.end(),
                                     [](QChar c) { return c.unicode() == ruleCharacter; });
    if (paragraphString(block, TextKeys::tarnoBottomBorder) && allRule) {
        info.type = BlockType::horizontalRule;
        return info;
    }
    if (trimmedText.size() >= minimumRuleLength && allRule) {
        info.type = BlockType::horizontalRule;
        return info;
    }
    if (isOnlyRuleAttachments(runs)) {
        info.type = BlockType::horizontalRule;
        return info;
    }

    const std::optional<ListTypeValue> list =
        parseListType(paragraphString(block, TextKeys::tarnoListType).value_or(QString()));
    if (list) {
        info.level = list->level;
        const QString& kind = list->kind;
        const std::optional<ParagraphStyle::ListType> type = listTypeForMarkerFormat(
            stringValue(block.blockFormat(), TextKeys::listMarkerFormat).value_or(QString()));
        // A label its file gave the item ("3.1", "(iv)") is left out
        // like the editor's own.
        qsizetype prefix = 0;
        if (const auto label = stringValue(block.blockFormat(), TextKeys::listLabel);
            label && !label->isEmpty()) {
            const ListLabelMatch match =
                matchListLabel(*label, info.level, type.value_or(ParagraphStyle::ListType::numbered), text);
            if (match.length > 0) {
                info.shownNumber = match.number.value_or(0);
                prefix = match.length;
                if (prefix < text.size() && (text[prefix] == u'\t' || text[prefix] == u' '))
                    ++prefix;
            }
        }
        if (prefix == 0)
            prefix = listPrefixLength(text, &info.shownNumber);
        // An item nested in the editor shows its level's label ("a.",
        // "ii.") whatever its list's format.
        // (An item drawn as its file numbers it keeps its own kind.)
        if (prefix == 0 && !boolValue(block.blockFormat(), TextKeys::fileListMarker))
            prefix = tabbedMarkerLength(text);
        // A lettered or roman item is written with its number, its own
        // label left out: "1. iv. x" would show two markers.
        if (prefix == 0 && kind == QLatin1String("numbered") && type) {
            if (const int length = numberedMarkerLength(*type, text); length > 0) {
                info.shownNumber = labelValue(*type, QStringView(text).left(length - 1));
                prefix = length;
                if (prefix < text.size() && (text[prefix] == u'\t' || text[prefix] == u' '))
                    ++prefix;
            }
        }
        const bool checked = kind == QLatin1String("task") &&
                             paragraphString(block, TextKeys::tarnoTaskListState) == QLatin1String("checked");
        // A checked item's strike comes back from its state, and
        // a "~~" inside its code spans is the code's own.
        InlineOptions itemOptions;
        itemOptions.suppressStrikethrough = checked;
        QString item = prefixed(text, runs, prefix, itemOptions);
        // "- " alone is trimmed to "-", a line of text; an empty
        // code span keeps the item an item with nothing in it.
        if (std::all_of(item.begin(), item.end(), isHorizontalBlank))
            item += QStringLiteral("``");
        // A task's box is the start of its content.
        info.contentOffset = 2;
        if (kind == QLatin1String("task")) {
            info.type = BlockType::taskList;
            info.text = (checked ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + item;
        } else if (kind == QLatin1String("bullet")) {
            info.type = BlockType::bullet;
            info.text = QStringLiteral("- ") + item;
        } else {
            info.type = BlockType::numbered;
            // Lettered and roman items keep their own label, so they
            // read back as themselves; a lone capital takes two spaces.
            const bool labelled = type && *type != ParagraphStyle::ListType::numbered &&
                                  *type != ParagraphStyle::ListType::bullet;
            const QString label = labelled ? listMarker(*type, info.level, writtenNumber(info))
                                           : QString::number(writtenNumber(info)) + u'.';
            const bool loneCapital = label.size() == 2 && label[0].isUpper();
            const QString marker = label + (loneCapital ? QStringLiteral("  ") : QStringLiteral(" "));
            info.contentOffset = int(marker.size());
            info.text = marker + item;
        }
        return info;
    }

    const QString styleName = stringValue(first, TextKeys::paragraphStyleName).value_or(QString());
    if (styleName.startsWith(QLatin1String("Callout:"))) {
        info.type = BlockType::callout;
        info.text = QStringLiteral("> [!") + calloutWord(styleName) + QStringLiteral("] ") +
                    m_inline.write(runs, styledOptions(styleName));
        return info;
    }
    if (styleName == QLatin1String("Term")) {
        info.type = BlockType::term;
        info.text = m_inline.write(runs, styledOptions(styleName));
        return info;
    }
    if (styleName == QLatin1String("Definition")) {
        info.type = BlockType::definition;
        info.text = QStringLiteral(": ") + m_inline.write(runs, styledOptions(styleName));
        return info;
    }
    if (paragraphString(block, TextKeys::tarnoLeftBorder) || styleName == QLatin1String("Quote")) {
        info.type = BlockType::blockquote;
        info.level = paragraphInt(block, TextKeys::tarnoBlockquoteLevel).value_or(1);
        info.text = QString(std::max(1, info.level), u'>') + u' ' +
                    prefixed(text, runs, quotePrefixLength(text), styledOptions(QStringLiteral("Quote")));
        return info;
    }
    if (const auto language = stringValue(first, TextKeys::tarnoCodeLanguage)) {
        info.type = BlockType::codeBlock;
        info.language = language;
        info.text = text;
        return info;
    }
    if (isAllMonospace(runs)) {
        info.type = BlockType::codeBlock;
        for (const Run& run : runs)
            if ((info.language = stringValue(run.format, TextKeys::tarnoCodeLanguage)))
                break;
        info.text = text;
        return info;
    }
    int level = headingLevelForStyleName(styleName);
    if (level == 0 && isBold(first)) {
        const double size = first.fontPointSize();
        level = size >= 26 ? 1 : size >= 21 ? 2 : size >= 17 ? 3 : 0;
    }
    if (level > 0) {
        info.type = BlockType::heading;
        info.level = level;
        info.text = QString(level, u'#') + u' ' + m_inline.write(runs, styledOptions(styleName, true));
        return info;
    }
    info.type = BlockType::body;
    info.text = m_inline.write(runs, {});
    return info;
}

bool Classifier::isOnlyRuleAttachments(const std::vector<Run>& runs)
{
    bool any = false;
    for (const Run& run : runs) {
        if (isHorizontalRule(run.format)) {
            any = true;
            continue;
        }
        if (!trimHorizontal(run.text).isEmpty())
            return false;
    }
    return any;
}

QString Classifier::calloutWord(const QString& styleName)
{
    if (styleName == QLatin1String("Callout: Warning"))
        return QStringLiteral("WARNING");
    if (styleName == QLatin1String("Callout: Success"))
        return QStringLiteral("TIP");
    if (styleName == QLatin1String("Callout: Danger"))
        return QStringLiteral("IMPORTANT");
    return QStringLiteral("NOTE");
}

QString Classifier::prefixed(const QString& text, const std::vector<Run>& runs, qsizetype prefix,
                             InlineOptions options)
{
    options.skip = prefix;
    if (prefix >= 0 && prefix < text.size())
        return m_inline.write(runs, options);
    return escapeMarkdown(QStringView(text).mid(std::min(prefix, text.size())), Escape::text);
}

} // namespace tarno::markdownwriter
