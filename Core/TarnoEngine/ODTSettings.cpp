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
    out += "<config:config-item config:name=\"";
    out += addSpacesOption;
    out += "\" config:type=\"boolean\">false</config:config-item>";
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
