#include "TarnoEngine/ODTSettings.h"

#include "TarnoEngine/XmlReader.h"

#include <optional>
#include <string_view>

namespace tarno::odtsettings {

namespace {

// The option that adds a paragraph's space before to the space after the
// one above. Its readers take it as on where it is not stated, and resolve
// the item set's name as a qualified name, so the prefix is declared.
constexpr std::string_view addSpacesOption = "AddParaTableSpacing";

struct Option
{
    std::string_view name;
    std::string_view type;
    std::string_view value;
};

// A reader that finds the option set takes every layout option the set
// leaves out at the value of the old documents it was made for (small
// capitals at two thirds of the size, lines spaced and tabs set as they
// once were): the set names each at the value a part written today has,
// so that the one option stated is the only difference from a package
// without settings.
constexpr Option layoutOptions[] = {
    {"EmptyDbFieldHidesPara", "boolean", "false"},
    {"DisableOffPagePositioning", "boolean", "false"},
    {"SubtractFlysAnchoredAtFlys", "boolean", "false"},
    {"PropLineSpacingShrinksFirstLine", "boolean", "true"},
    {"ApplyParagraphMarkFormatToNumbering", "boolean", "false"},
    {"GutterAtTop", "boolean", "false"},
    {"TreatSingleColumnBreakAsPageBreak", "boolean", "false"},
    {"WordLikeWrapForAsCharFlys", "boolean", "false"},
    {"ContinuousEndnotes", "boolean", "false"},
    {"ClippedPictures", "boolean", "false"},
    {"FloattableNomargins", "boolean", "false"},
    {"UnbreakableNumberings", "boolean", "false"},
    {"HeaderSpacingBelowLastPara", "boolean", "false"},
    {"UseOldPrinterMetrics", "boolean", "false"},
    {"TabOverMargin", "boolean", "false"},
    {"TabsRelativeToIndent", "boolean", "true"},
    {"UseOldNumbering", "boolean", "false"},
    {"InvertBorderSpacing", "boolean", "false"},
    {"AddParaSpacingToTableCells", "boolean", "true"},
    {"FrameAutowidthWithMorePara", "boolean", "false"},
    {"PrinterIndependentLayout", "string", "high-resolution"},
    {"ClipAsCharacterAnchoredWriterFlyFrames", "boolean", "false"},
    {"IsKernAsianPunctuation", "boolean", "false"},
    {"UseFormerTextWrapping", "boolean", "false"},
    {"AutoFirstLineIndentDisregardLineSpace", "boolean", "true"},
    {"AddExternalLeading", "boolean", "true"},
    {"StylesNoDefault", "boolean", "false"},
    {"AddParaTableSpacingAtStart", "boolean", "true"},
    {"OutlineLevelYieldsNumbering", "boolean", "false"},
    {"FootnoteInColumnToPageEnd", "boolean", "true"},
    {"AlignTabStopPosition", "boolean", "true"},
    {"CharacterCompressionType", "short", "0"},
    {"UseFormerLineSpacing", "boolean", "false"},
    {"AddParaLineSpacingToTableCells", "boolean", "true"},
    {"UseFormerObjectPositioning", "boolean", "false"},
    {"SurroundTextWrapSmall", "boolean", "false"},
    {"MsWordCompTrailingBlanks", "boolean", "false"},
    {"TabAtLeftIndentForParagraphsInList", "boolean", "false"},
    {"TabOverSpacing", "boolean", "false"},
    {"IgnoreFirstLineIndentInNumbering", "boolean", "false"},
    {"NoNumberingShowFollowBy", "boolean", "false"},
    {"DoNotJustifyLinesWithManualBreak", "boolean", "false"},
    {"DoNotResetParaAttrsForNumFont", "boolean", "false"},
    {"AddFrameOffsets", "boolean", "false"},
    {"IgnoreTabsAndBlanksForLineCalculation", "boolean", "false"},
    {"DoNotCaptureDrawObjsOnPage", "boolean", "false"},
    {"AddVerticalFrameOffsets", "boolean", "false"},
    {"UnxForceZeroExtLeading", "boolean", "false"},
    {"TableRowKeep", "boolean", "false"},
    {"MsWordCompMinLineHeightByFly", "boolean", "false"},
    {"BackgroundParaOverDrawings", "boolean", "false"},
    {"MathBaselineAlignment", "boolean", "true"},
    {"SmallCapsPercentage66", "boolean", "false"},
    {"CollapseEmptyCellPara", "boolean", "true"},
    {"TabOverflow", "boolean", "true"},
};

} // namespace

std::string settingsXml(const RichDocument& document)
{
    if (!document.largerSpacingBetweenParagraphs)
        return {};
    std::string out =
        "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
        "xmlns:ooo=\"http://openoffice.org/2004/office\" office:version=\"1.2\">"
        "<office:settings><config:config-item-set config:name=\"ooo:configuration-settings\">";
    const auto item = [&out](std::string_view name, std::string_view type, std::string_view value) {
        out += "<config:config-item config:name=\"";
        out += name;
        out += "\" config:type=\"";
        out += type;
        out += "\">";
        out += value;
        out += "</config:config-item>";
    };
    item(addSpacesOption, "boolean", "false");
    for (const Option& option : layoutOptions)
        item(option.name, option.type, option.value);
    // An object's wrap counts where it is placed, as in the word-processing
    // files such spacing comes from, and as these parts were read before
    // they named the other options.
    item("ConsiderTextWrapOnObjPos", "boolean", "true");
    out += "</config:config-item-set></office:settings></office:document-settings>";
    return out;
}

void readSettings(const Bytes& settings, RichDocument& document)
{
    struct Handler : XmlHandler
    {
        int configurationSets = 0;
        bool inAddSpaces = false;
        std::string value;
        std::optional<bool> addSpaces;

        void startElement(std::string_view name, const XmlAttributes& attributes) override
        {
            const std::string_view local = XmlReader::localName(name);
            if (local == "config-item-set") {
                const auto setName = attributes.value("name", "config:name");
                if (configurationSets > 0 ||
                    (setName && XmlReader::localName(*setName) == "configuration-settings"))
                    ++configurationSets;
            } else if (local == "config-item" && configurationSets == 1) {
                inAddSpaces = attributes.value("name", "config:name") == addSpacesOption;
                value.clear();
            }
        }
        void endElement(std::string_view name) override
        {
            const std::string_view local = XmlReader::localName(name);
            if (local == "config-item-set" && configurationSets > 0) {
                --configurationSets;
            } else if (local == "config-item" && inAddSpaces) {
                addSpaces = value != "false";
                inAddSpaces = false;
            }
        }
        void characters(std::string_view text) override
        {
            if (inAddSpaces)
                value += text;
        }
    } handler;
    XmlReader::parse(settings, handler);
    if (handler.addSpaces)
        document.largerSpacingBetweenParagraphs = !*handler.addSpaces;
}

} // namespace tarno::odtsettings
