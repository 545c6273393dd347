#include "TarnoEngine/DocxSectionScan.h"

#include <algorithm>

namespace tarno {
namespace {

constexpr std::string_view sectionName = "sectPr";
// How far back from a name its tag's '<' is looked for (a prefix).
constexpr std::size_t prefixReach = 64;

bool endsName(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

void DocxSectionScan::feed(std::string_view piece)
{
    if (m_stopped)
        return;
    m_text.append(piece);
    scan(false);
}

std::string DocxSectionScan::finish()
{
    if (!m_stopped)
        scan(true);
    m_text.clear();
    m_text.shrink_to_fit();
    return std::move(m_sections) + "</sections>";
}

void DocxSectionScan::copy(std::size_t from, std::size_t to)
{
    m_sections.append(m_text, from - m_base, to - from);
}

// Positions are in the whole text. A tag the text seen so far cuts short
// waits for the next piece, unless this is the end.
void DocxSectionScan::scan(bool last)
{
    constexpr auto none = std::string::npos;
    const std::size_t end = m_base + m_text.size();
    const auto at = [&](std::size_t position) { return m_text[position - m_base]; };
    const auto find = [&](auto what, std::size_t from) {
        const std::size_t found = m_text.find(what, from - m_base);
        return found == none ? none : found + m_base;
    };
    while (!m_stopped) {
        const std::size_t name = find(sectionName, m_next);
        if (name == none) {
            // The name may begin in the last few characters.
            if (end >= sectionName.size())
                m_next = std::max(m_next, end - sectionName.size() + 1);
            break;
        }
        const std::size_t after = name + sectionName.size();
        if (after >= end && !last) {
            m_next = name;
            break;
        }
        m_next = name + 1;
        if (after >= end || !endsName(at(after)))
            continue; // a longer name, sectPrChange
        // The tag's start: '<' or "</" and an optional prefix.
        std::size_t lt = name;
        while (lt > 0 && at(lt - 1) != '<' && at(lt - 1) != '>' && at(lt - 1) != ' ' &&
               name - lt < prefixReach)
            --lt;
        if (lt == 0 || at(lt - 1) != '<')
            continue;
        --lt;
        const std::size_t gt = find('>', after);
        if (gt == none && !last) {
            m_next = name;
            break;
        }
        if (at(lt + 1) == '/') {
            if (m_depth > 0 && --m_depth == 0)
                copy(m_open, gt == none ? end : gt + 1);
            continue;
        }
        if (gt == none) {
            m_stopped = true;
            break;
        }
        if (at(gt - 1) == '/') {
            if (m_depth == 0)
                copy(lt, gt + 1);
            continue;
        }
        if (m_depth++ == 0)
            m_open = lt;
    }
    // Keep what a later look back from m_next can reach, and an open element.
    std::size_t keep = m_next > prefixReach + 2 ? m_next - prefixReach - 2 : 0;
    if (m_depth > 0)
        keep = std::min(keep, m_open);
    keep = std::max(keep, m_base);
    m_text.erase(0, keep - m_base);
    m_base = keep;
}

} // namespace tarno
