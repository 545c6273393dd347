// The RTF reader's sections: the words that set a section's page, start,
// numbering and columns, and where one section ends.

#include "Platform/RtfParser.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <utility>

namespace tarno::rtfreader {

namespace {

using PageField = std::optional<double> RtfPageSetup::*;

constexpr std::array<std::pair<QByteArrayView, PageField>, 6> documentPageWords{{
    {"paperw", &RtfPageSetup::width},
    {"paperh", &RtfPageSetup::height},
    {"margl", &RtfPageSetup::marginLeft},
    {"margr", &RtfPageSetup::marginRight},
    {"margt", &RtfPageSetup::marginTop},
    {"margb", &RtfPageSetup::marginBottom},
}};

constexpr std::array<std::pair<QByteArrayView, PageField>, 6> sectionPageWords{{
    {"pgwsxn", &RtfPageSetup::width},
    {"pghsxn", &RtfPageSetup::height},
    {"marglsxn", &RtfPageSetup::marginLeft},
    {"margrsxn", &RtfPageSetup::marginRight},
    {"margtsxn", &RtfPageSetup::marginTop},
    {"margbsxn", &RtfPageSetup::marginBottom},
}};

constexpr std::array<std::pair<QByteArrayView, PageField>, 4> distanceWords{{
    {"headery", &RtfPageSetup::headerDistance},
    {"footery", &RtfPageSetup::footerDistance},
    {"headerysxn", &RtfPageSetup::headerDistance},
    {"footerysxn", &RtfPageSetup::footerDistance},
}};

// Pages and columns beyond these are no page anyone prints.
constexpr int maxPageTwips = 31680 * 2;
constexpr int maxColumns = 64;
constexpr int maxPageNumber = 32767;
constexpr int maxNoteNumber = 32767;

} // namespace

bool Parser::sectionWord(const QByteArray& word, std::optional<int> parameter)
{
    const int value = parameter.value_or(0);
    const auto setPage = [&](RtfPageSetup& page, const auto& words) {
        for (const auto& [name, field] : words) {
            if (word == name) {
                // A length the file cannot mean is left unsaid.
                if (parameter && value >= 0 && value <= maxPageTwips)
                    page.*field = double(value) / twipsPerPoint;
                return true;
            }
        }
        return false;
    };
    if (setPage(m_documentPage, documentPageWords) || setPage(m_section.page, sectionPageWords))
        return true;
    if (setPage(m_section.page, distanceWords)) {
        // Said before any section ends, a header or footer distance is the
        // whole document's: \sectd does not take it back.
        if (m_sections.empty())
            setPage(m_documentPage, distanceWords);
        return true;
    }
    for (const auto& [name, start] : rtfSectionStartWords) {
        if (word == name) {
            m_section.layout.start = start;
            return true;
        }
    }
    for (const auto& [name, numbers] : rtfPageNumberWords) {
        if (word == name) {
            m_section.layout.pageNumbers = numbers;
            return true;
        }
    }
    if (word.startsWith('s') ? noteNumberingWord(QByteArrayView(word).sliced(1), parameter, true)
                             : noteNumberingWord(word, parameter, false))
        return true;
    RtfSectionLayout& layout = m_section.layout;
    if (word == "sectd") {
        // The defaults again: the document's page, no headers of its own
        // beyond those it reads next.
        std::vector<std::pair<Story, std::vector<Block>>> stories = std::move(m_section.stories);
        m_section = SectionRead{};
        m_section.stories = std::move(stories);
    } else if (word == "landscape") {
        m_documentLandscape = !parameter || value != 0;
    } else if (word == "lndscpsxn") {
        m_section.landscape = !parameter || value != 0;
    } else if (word == "titlepg") {
        m_section.titlePage = !parameter || value != 0;
    } else if (word == "facingp") {
        m_facingPages = true;
    } else if (word == "pgnrestart") {
        m_section.pageNumberRestart = true;
    } else if (word == "pgncont") {
        m_section.pageNumberRestart = false;
    } else if (word == "pgnstarts") {
        m_section.pageNumberStarts = std::clamp(value, 0, maxPageNumber);
    } else if (word == "cols") {
        layout.columns = std::clamp(value, 1, maxColumns);
    } else if (word == "colsx") {
        if (parameter && value >= 0 && value <= maxPageTwips)
            layout.columnSpacing = double(value) / twipsPerPoint;
    } else if (word == "linebetcol") {
        layout.columnSeparator = !parameter || value != 0;
    } else {
        return false;
    }
    return true;
}

bool Parser::noteNumberingWord(QByteArrayView word, std::optional<int> parameter, bool section)
{
    RtfNoteNumbering& notes = section ? m_section.layout.footnotes : m_documentFootnotes;
    for (const auto& [name, restart] : rtfNoteRestartWords) {
        if (word == name) {
            notes.restart = restart;
            return true;
        }
    }
    for (const auto& [name, format] : rtfNoteFormatWords) {
        if (word == name) {
            notes.format = format;
            return true;
        }
    }
    if (word == "ftnstart") {
        notes.start = std::clamp(parameter.value_or(1), 0, maxNoteNumber);
        return true;
    }
    return false;
}

void Parser::endSection()
{
    // The next section is this one until its words say otherwise; its
    // headers and footers are the ones before until it gives its own.
    std::vector<std::pair<Story, std::vector<Block>>> stories = std::exchange(m_section.stories, {});
    m_sections.push_back(m_section);
    m_sections.back().stories = std::move(stories);
}

} // namespace tarno::rtfreader
