/*
 * Reads a form field's stored XML settings and gives back the check box they describe, if there is
 * one. checkBoxOf takes the settings of a run's innermost field and hands them to checkBoxForm,
 * which drives a CheckBoxReader over the XML; result() is to be called only after the parse, when
 * the state can be settled.
 */
#include "TarnoEngine/FormFieldData.h"

#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/XmlReader.h"

namespace tarno {

namespace {

// Sizes beyond any box a page can hold are read as the text's.
constexpr double maxBoxSize = 1584; // points, the largest page side

class CheckBoxReader : public XmlHandler
{
public:
    void startElement(std::string_view name, const XmlAttributes& attributes) override
    {
        const std::string_view local = XmlReader::localName(name);
        if (local == "checkBox") {
            ++m_inCheckBox;
            found = true;
            return;
        }
        // Settings outside a checkBox element are ignored, so a "default" or "size" belonging to
        // something else cannot leak in.
        if (m_inCheckBox == 0)
            return;
        const auto val = attributes.value("w:val", "val");
        if (local == "checked") {
            m_checked = docx::isOn(val);
        } else if (local == "default") {
            m_default = docx::isOn(val);
        } else if (local == "size") {
            // The value is in half-points: 20 gives a box of 10 points. Zero, negative, unreadable
            // or oversized values leave the size unset.
            const auto halfPoints = val ? docx::parseDecimal(*val) : std::nullopt;
            if (halfPoints && *halfPoints > 0 && *halfPoints / 2 <= maxBoxSize)
                box.size = *halfPoints / 2;
        }
    }

    void endElement(std::string_view name) override
    {
        if (XmlReader::localName(name) == "checkBox" && m_inCheckBox > 0)
            --m_inCheckBox;
    }

    CheckBoxForm result()
    {
        // A stated "checked" wins over "default", whichever came first in the XML.
        box.checked = m_checked.value_or(m_default);
        return box;
    }

    bool found = false;
    CheckBoxForm box;

private:
    int m_inCheckBox = 0;
    std::optional<bool> m_checked;
    bool m_default = false;
};

} // namespace

std::optional<CheckBoxForm> checkBoxForm(std::string_view formData)
{
    // A cheap text search spares other form fields the XML parse.
    if (formData.find("checkBox") == std::string_view::npos)
        return std::nullopt;
    CheckBoxReader reader;
    if (!XmlReader::parse(formData, reader).ok || !reader.found)
        return std::nullopt;
    return reader.result();
}

std::optional<CheckBoxForm> checkBoxOf(const CharacterStyle& style)
{
    if (style.fields.empty() || style.fields.back().formData.empty())
        return std::nullopt;
    return checkBoxForm(style.fields.back().formData);
}

} // namespace tarno
