#pragma once

// The children of a DOCX property element (a run's w:rPr, a paragraph's
// w:pPr, a table's, a row's, a cell's or a section's) that the model has no
// field for, as the file held them, so that a DOCX save writes them back
// beside the properties it writes from the model. Thousands of runs and
// paragraphs share a few such sets: a set is held once, immutable, and
// compared by value.

#include <memory>
#include <string>
#include <vector>

namespace tarno {

// One child: its local name ("kern") and its markup, complete XML that
// declares every namespace prefix it uses.
struct KeptProperty
{
    std::string name;
    std::string markup;

    bool operator==(const KeptProperty&) const = default;
};

class KeptProperties
{
public:
    KeptProperties() = default;
    explicit KeptProperties(std::vector<KeptProperty> children)
    {
        if (!children.empty())
            m_children = std::make_shared<const std::vector<KeptProperty>>(std::move(children));
    }

    bool empty() const { return !m_children; }
    // In the order the file gave them.
    const std::vector<KeptProperty>& children() const
    {
        static const std::vector<KeptProperty> none;
        return m_children ? *m_children : none;
    }

    bool operator==(const KeptProperties& other) const
    {
        return m_children == other.m_children ||
               (m_children && other.m_children && *m_children == *other.m_children);
    }

private:
    std::shared_ptr<const std::vector<KeptProperty>> m_children;
};

} // namespace tarno
