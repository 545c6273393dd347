#pragma once

// Writes one element of a part down as it is read, event by event, as the
// pieces of a KeptMarkup: the values a writer must give afresh (relationship
// ids, drawing ids) become holes, and the namespaces the element uses but
// its part declared further out are declared on the element itself.

#include "TarnoEngine/KeptMarkup.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarno {

class XmlAttributes;

class KeptMarkupRecorder
{
public:
    using Namespaces = std::vector<std::pair<std::string, std::string>>; // prefix, URI

    // What the recording gives: the markup's pieces and holes, a
    // relationship hole's index naming relationshipIds.
    struct Markup
    {
        std::vector<std::string> pieces;
        std::vector<KeptMarkup::Hole> holes;
        std::vector<std::string> relationshipIds; // in the order the markup first names them
    };

    // `rootNamespaces` are those the part's root declares; `rootIgnorable`
    // the prefixes its mc:Ignorable names.
    KeptMarkupRecorder(const Namespaces& rootNamespaces, std::vector<std::string> rootIgnorable);

    // The events of the element, its own start first and its own end last.
    void start(std::string_view qualifiedName, const XmlAttributes& attributes);
    void end(std::string_view qualifiedName);
    void characters(std::string_view text);

    // The element's end has been recorded.
    bool finished() const { return m_started && m_depth == 0; }
    // Notes and comments refer to what lies outside the element: markup
    // that holds such a reference cannot travel alone.
    bool holdsReferences() const { return m_holdsReferences; }
    // The recording, once finished; none when it cannot stand alone (a
    // prefix no declaration names, or past the size kept).
    std::optional<Markup> take();

private:
    // The URI a prefix stands for where it is used: declared inside the
    // element, else on the part's root (then noted for the element's own
    // start tag), else none.
    const std::string* resolve(std::string_view prefix);
    void usePrefix(std::string_view prefix);
    void usePrefixesIn(std::string_view list, bool qualifiedNames);
    void hole(KeptMarkup::Hole hole);
    std::size_t relationshipIndex(std::string_view id);

    const Namespaces& m_rootNamespaces;
    std::vector<std::string> m_rootIgnorable;
    // The declarations each open element of the recording makes.
    std::vector<Namespaces> m_declared;
    // Root declarations the element needs, in the order first used.
    Namespaces m_borrowed;
    bool m_unresolved = false;
    bool m_started = false;
    bool m_holdsReferences = false;
    bool m_rootStatesIgnorable = false;
    // Nothing came since the last start tag: an end closes it as empty.
    bool m_startTagOpen = false;
    int m_depth = 0;
    // Where the element's own start tag's name ends in the first piece:
    // borrowed declarations go there.
    std::size_t m_rootNameEnd = 0;
    std::size_t m_bytes = 0;
    Markup m_markup;
};

} // namespace tarno
