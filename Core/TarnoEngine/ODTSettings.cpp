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

// A set that states some options is read as a file from before each of
// the others existed: what it leaves out takes that version's behaviour
// (lines without their fonts' leading, the printer's metrics, former
// wrapping and spacing in cells), not a new document's. So every option
// so read is stated, as a document without settings has it.
struct Option
{
    std::string_view name;
    std::string_view type;
    std::string_view value;
};
constexpr Option unstatedIsFormer[] = {
    {"AddExternalLeading", "boolean", "true"},
    {"AddParaLineSpacingToTableCells", "boolean", "true"},
    {"AddParaSpacingToTableCells", "boolean", "true"},
    {"AutoFirstLineIndentDisregardLineSpace", "boolean", "true"},
    {"ClipAsCharacterAnchoredWriterFlyFrames", "boolean", "false"},
    {"CollapseEmptyCellPara", "boolean", "true"},
    {"DoNotCaptureDrawObjsOnPage", "boolean", "false"},
    {"DoNotJustifyLinesWithManualBreak", "boolean", "false"},
    {"DoNotResetParaAttrsForNumFont", "boolean", "false"},
    {"EmptyDbFieldHidesPara", "boolean", "true"},
    {"IgnoreFirstLineIndentInNumbering", "boolean", "false"},
    {"PrinterIndependentLayout", "string", "high-resolution"},
    {"PropLineSpacingShrinksFirstLine", "boolean", "true"},
    {"SmallCapsPercentage66", "boolean", "false"},
    {"SubtractFlysAnchoredAtFlys", "boolean", "false"},
    {"TabOverflow", "boolean", "true"},
    {"UnxForceZeroExtLeading", "boolean", "false"},
    {"UseFormerLineSpacing", "boolean", "false"},
    {"UseFormerObjectPositioning", "boolean", "false"},
    {"UseFormerTextWrapping", "boolean", "false"},
    {"UseOldNumbering", "boolean", "false"},
};

void appendOption(std::string& out, const Option& option)
{
    out += "<config:config-item config:name=\"";
    out += option.name;
    out += "\" config:type=\"";
    out += option.type;
    out += "\">";
    out += option.value;
    out += "</config:config-item>";
}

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
    appendOption(out, {addSpacesOption, "boolean", "false"});
    for (const Option& option : unstatedIsFormer)
        appendOption(out, option);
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
