#pragma once

#include "TarnoEngine/ODTStylesParser.h"
#include "TarnoEngine/RichDocument.h"
#include "TarnoEngine/XmlReader.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarno {

class OOXMLArchive;
class ReadBudget;

// Walks the body of "content.xml" and builds the document: paragraphs and
// headings with their formatting, lists with their levels and kinds, tables
// with widths, spans, merges and backgrounds, links, notes and images.
//
// Character formatting is a stack per paragraph: the paragraph style at the
// bottom, each span merged over what encloses it, a link on top; closing an
// element restores what was there before. Whitespace follows the
// OpenDocument rule (tab, CR and LF are spaces, runs of spaces collapse,
// leading and trailing spaces of a paragraph go; text:s, text:tab and
// text:line-break are kept). Notes become footnotes numbered from 1 with a
// reference in the text. Content nested where the model cannot nest it
// (tables in notes, text boxes in paragraphs) is kept as flat paragraphs
// rather than dropped. Annotations become comments: the runs between an
// annotation and its annotation-end carry its id, one without an end stands
// at its place as an empty run. Tracked deletions and index templates are
// skipped.
class ODTContentParser : public XmlHandler
{
public:
    // `imageStore` absent selects eager image reading from `archive`.
    // `budget`, when given, is charged for every paragraph, table, row, cell
    // and character read; parse() then throws ReadBudget::Exceeded.
    ODTContentParser(const ODTStyleTable& styles, std::shared_ptr<const OOXMLArchive> archive,
                     std::shared_ptr<DocumentImageStore> imageStore, ReadBudget* budget = nullptr);
    ~ODTContentParser() override;

    // Parses the content part. Throws ODTError::xmlParsingFailed when it is
    // not well-formed; nothing partial is returned. Each later section has
    // its master page's settings, not yet its zones.
    RichDocument parse(const Bytes& contentXml);
    // The master page that starts each later section, after parse(); empty
    // for a section of columns on the page before's (a text:section).
    const std::vector<std::string>& sectionMasterPages() const { return m_sectionMasterPages; }
    // The columns of the first section where the body starts with a
    // text:section of its own, after parse().
    const std::optional<TextColumns>& firstSectionColumns() const { return m_firstSectionColumns; }
    // The master page the body's first block names, after parse().
    const std::optional<std::string>& documentMasterPage() const { return m_documentMasterPage; }

    // The headers and footers of a master page of "styles.xml" (by name;
    // empty for the first), read as a body is; absent where the page has no
    // such element (or does not show it). "Left" zones are the even pages'
    // own.
    struct MasterPageZones
    {
        std::optional<std::vector<DocumentBlock>> header;
        std::optional<std::vector<DocumentBlock>> footer;
        std::optional<std::vector<DocumentBlock>> evenHeader;
        std::optional<std::vector<DocumentBlock>> evenFooter;
        std::optional<std::vector<DocumentBlock>> firstPageHeader;
        std::optional<std::vector<DocumentBlock>> firstPageFooter;
    };
    // Use one parser for one call of either function.
    MasterPageZones parseMasterPageZones(const Bytes& stylesXml, const std::string& masterPage = {});

    void startElement(std::string_view name, const XmlAttributes& attributes) override;
    void endElement(std::string_view name) override;
    void characters(std::string_view text) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::vector<std::string> m_sectionMasterPages;
    std::optional<std::string> m_documentMasterPage;
    std::optional<TextColumns> m_firstSectionColumns;
};

} // namespace tarno
