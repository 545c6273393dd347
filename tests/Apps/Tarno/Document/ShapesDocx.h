#pragma once

// A DOCX holding the shapes only its own format keeps: decorative words
// drawn along a path, a text box whose words the body shows, and a drawn
// line, each in a paragraph of its own.

#include "SuiteFidelity.h"

#include <string>

namespace tarno::test {

inline Bytes docxWithShapes()
{
    const std::string pict = R"(<w:r><w:pict xmlns:v="urn:schemas-microsoft-com:vml" )"
                             R"(xmlns:o="urn:schemas-microsoft-com:office:office">)";
    const std::string shapedText =
        pict +
        R"(<v:shapetype id="_x0000_t136" coordsize="21600,21600" o:spt="136" path="m@7,l@8,m@5,21600l@6,21600e">)"
        R"(<v:path textpathok="t" o:connecttype="custom"/><v:textpath on="t" fitshape="t"/></v:shapetype>)"
        R"(<v:shape id="_x0000_i1027" type="#_x0000_t136" style="width:148.5pt;height:28.5pt" fillcolor="#9400ed">)"
        R"(<v:textpath style="font-family:&quot;Arial Black&quot;;font-size:20pt" string="Shaped words"/>)"
        R"(</v:shape></w:pict></w:r>)";
    const std::string textBox =
        pict +
        R"(<v:shape id="_x0000_s1028" type="#_x0000_t202" style="position:absolute;left:0;top:0;width:113pt;height:50pt">)"
        R"(<v:textbox><w:txbxContent><w:p><w:r><w:t>Boxed words</w:t></w:r></w:p></w:txbxContent></v:textbox>)"
        R"(</v:shape></w:pict></w:r>)";
    const std::string line =
        pict + R"(<v:line id="_x0000_s1029" from="0,0" to="100pt,0" strokecolor="#000"/></w:pict></w:r>)";
    return suitefidelity::wordPackage("<w:p><w:r><w:t>Before</w:t></w:r>" + shapedText + "</w:p><w:p>" +
                                      textBox + "</w:p><w:p>" + line + "<w:r><w:t>After</w:t></w:r></w:p>");
}

} // namespace tarno::test
