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
#include <unordered_map>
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
    // the prefixes its mc:Ignorable names. Both must outlive the recorder:
    // a recorder is made for each element kept, and copying them each time
    // showed in reading.
    KeptMarkupRecorder(const Namespaces& rootNamespaces, const std::vector<std::string>& rootIgnorable);

    // The part the markup goes into declares `prefix` as `uri` on its root:
    // where the element uses it as the part read declared it, the markup
    // goes without a declaration of its own.
    void setDeclaredWhereItGoes(std::string_view prefix, std::string_view uri)
    {
        m_destinationPrefix = prefix;
        m_destinationUri = uri;
    }

    // Elements with nothing inside that were written down before, by their
    // start tags as read: the runs and paragraphs of a document repeat a few
    // such (a language, a kerning) thousands of times, and each is written
    // down once. One is kept for the recorders of one part and one
    // destination, which record one element at a time.
    class Leaves
    {
    private:
        friend class KeptMarkupRecorder;
        // Far more than a part's properties repeat; past it, elements are
        // written down each time as any other.
        static constexpr std::size_t maxKnown = 4096;
        // Longer start tags are rarely repeated and would hold memory.
        static constexpr std::size_t maxKeyBytes = 512;
        std::unordered_map<std::string, std::optional<Markup>> m_known;
        // The start tag held back: the name, then each attribute's name and
        // value, each ended by a NUL, which no name or value holds.
        std::string m_key;
    };
    void rememberLeavesIn(Leaves& leaves) { m_leaves = &leaves; }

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
    void startRecorded(std::string_view qualifiedName, const XmlAttributes& attributes);
    // The element's own start, held back while it might be a known leaf,
    // written down after all.
    void recordHeldStart();
    std::optional<Markup> takeRecorded();

    // The URI a prefix stands for where it is used: declared inside the
    // element, else on the part's root (then noted for the element's own
    // start tag), else none.
    const std::string* resolve(std::string_view prefix);
    void usePrefix(std::string_view prefix);
    void usePrefixesIn(std::string_view list, bool qualifiedNames);
    void hole(KeptMarkup::Hole hole);
    std::size_t relationshipIndex(std::string_view id);

    const Namespaces& m_rootNamespaces;
    std::string_view m_destinationPrefix;
    std::string_view m_destinationUri;
    const std::vector<std::string>& m_rootIgnorable;
    // The declarations open elements of the recording make, each with the
    // depth of the element that makes it; most elements make none.
    struct Declaration
    {
        int depth = 0;
        std::string prefix;
        std::string uri;
    };
    std::vector<Declaration> m_declared;
    // Root declarations the element needs, in the order first used.
    std::vector<const std::pair<std::string, std::string>*> m_borrowed;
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
    Leaves* m_leaves = nullptr;
    bool m_holdingStart = false;
    // What a leaf known before gives; else, whether this one is to be known.
    const std::optional<Markup>* m_known = nullptr;
    bool m_rememberLeaf = false;
};

} // namespace tarno
