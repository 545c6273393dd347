#pragma once

// Every QTextFormat property id the application keeps in its texts, numbered
// in this one list. Qt stores any value under any id from UserProperty up,
// so two attributes given one number overwrite each other wherever both lie
// on one format: a comment laid over a formula took the formula's picture
// away. Each name here takes the number after the one before it, so no two
// can share one. A new attribute gets its name here, and its declaration
// refers to that name; no header writes a number of its own.
//
// The numbers live only inside a running application (its texts and its
// own clipboard form, which carries a version): files name attributes by
// the names their declarations give them, so the order here may change.

#include <QTextFormat>

namespace tarno::TextPropertyId {

enum : int
{
    // The engine's paragraph keys (TextKeys in TextAttributes.h).
    tarnoParagraphBg = QTextFormat::UserProperty + 1,
    tarnoTopBorder,
    tarnoLeftBorder,
    tarnoBottomBorder,
    tarnoListType,
    tarnoCodeLanguage,
    tarnoTaskListState,
    tarnoBlockquoteLevel,
    tarnoRightBorder,

    // The application's keys (TextKeys in TextAttributes.h).
    paragraphStyleName,
    comment,
    commentId,
    commentAuthor,
    commentDate,
    commentInitials,
    moreComments,
    footnoteId,
    footnoteText,
    footnoteUid,
    footnoteMark,
    endnoteId,
    endnoteText,
    tocBlock,
    sectionBreak,
    imageWrapMode,
    mathLatex,
    imageSource,
    rightToLeftRun,
    hiddenText,
    doubleStrike,
    textShadow,
    textOutline,
    embossedText,
    engravedText,
    smallCapsBeneathCapitals,
    fieldSpans,
    bookmarkNames,
    listMarkerFormat,
    listStart,
    listLabel,
    fileListMarker,
    listLegal,
    listLabelFont,
    listContinues,
    frameSeparator,
    sourceSpacingBefore,
    sourceSpacingAfter,
    tabStops,
    rowsMayBreak,
    fileCellMargins,
    tableIndentBeyond,
    offLineGrid,
    paragraphFrame,
    autoSpacingBefore,
    autoSpacingAfter,
    contextualSpacing,
    fileParagraphStyle,
    largerSpacingBefore,
    linesWithoutFontGap,
    startsPage,
    styleFont,
    paragraphMark,

    // Pictures, formulas and check boxes (Attachments.h,
    // FormulaAttachment.h, CheckBoxAttachment.h).
    imageRun,
    pictureTakesNoRoom,
    pictureWrapsText,
    formulaSvg,
    formulaDescent,
    formulaFollowsTextColor,
    checkBoxChecked,
    checkBoxSize,

    // What an opened file holds that the editor only keeps
    // (KeptElements.h, KeptPropertyValues.h, SectionBreaks.h).
    keptElements,
    shownByKept,
    keptRunProperties,
    keptParagraphProperties,
    keptTableProperties,
    keptRowProperties,
    keptCellProperties,
    section,

    // Text shown but not saved (DisplayOnlyText.h), a table row's height
    // (TableRowHeight.h) and where a cell's content stands
    // (CellVerticalAlignment.h), and the page layout's own marks on the
    // formats it lays a block out with.
    displayOnly,
    tableRowHeight,
    cellVerticalAlignment,
    hiddenBreak,
    fractionalSize,

    // Beside each kept value above, a hash of it that Qt can read
    // (FormatValueHash.h).
    keptElementsHash,
    shownByKeptHash,
    keptRunPropertiesHash,
    keptParagraphPropertiesHash,
    keptTablePropertiesHash,
    keptRowPropertiesHash,
    keptCellPropertiesHash,
};

} // namespace tarno::TextPropertyId
