#include "Platform/RtfPageSetup.h"

#include <QByteArrayView>

#include <array>
#include <cctype>
#include <utility>

namespace tarno {

namespace {

constexpr double twipsPerPoint = 20;
// Longer names and parameters are not RTF; they are passed over.
constexpr int maxWordLength = 32;
constexpr int maxParameterDigits = 10;

using Field = std::optional<double> RtfPageSetup::*;

// Each page word and the field it sets; the document's words and the
// section's words set the same fields, the section's coming later.
constexpr std::array<std::pair<QByteArrayView, Field>, 16> pageWords{{
    {"paperw", &RtfPageSetup::width},
    {"paperh", &RtfPageSetup::height},
    {"margl", &RtfPageSetup::marginLeft},
    {"margr", &RtfPageSetup::marginRight},
    {"margt", &RtfPageSetup::marginTop},
    {"margb", &RtfPageSetup::marginBottom},
    {"headery", &RtfPageSetup::headerDistance},
    {"footery", &RtfPageSetup::footerDistance},
    {"pgwsxn", &RtfPageSetup::width},
    {"pghsxn", &RtfPageSetup::height},
    {"marglsxn", &RtfPageSetup::marginLeft},
    {"margrsxn", &RtfPageSetup::marginRight},
    {"margtsxn", &RtfPageSetup::marginTop},
    {"margbsxn", &RtfPageSetup::marginBottom},
    {"headerysxn", &RtfPageSetup::headerDistance},
    {"footerysxn", &RtfPageSetup::footerDistance},
}};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<RtfPageSetup> readRtfPageSetup(const QByteArray& rtf)
{
    RtfPageSetup page;
    bool found = false;
    int depth = 0;
    const qsizetype size = rtf.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            ++i;
            continue;
        }
        if (c == '}') {
            --depth;
            ++i;
            continue;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        ++i;
        if (i >= size)
            break;
        if (!isLetter(rtf[i])) {
            ++i; // a control symbol; \'hh's digits are plain text here
            continue;
        }
        const qsizetype wordStart = i;
        while (i < size && isLetter(rtf[i]) && i - wordStart < maxWordLength)
            ++i;
        const QByteArrayView word(rtf.constData() + wordStart, i - wordStart);
        bool negative = false;
        if (i < size && rtf[i] == '-') {
            negative = true;
            ++i;
        }
        const qsizetype digitsStart = i;
        long long value = 0;
        while (i < size && isDigit(rtf[i]) && i - digitsStart < maxParameterDigits)
            value = value * 10 + (rtf[i++] - '0');
        const bool hasParameter = i > digitsStart;
        if (i < size && rtf[i] == ' ')
            ++i;
        if (word == "bin" && hasParameter && !negative) {
            i += std::min<qsizetype>(value, size - i); // raw bytes that may hold braces
            continue;
        }
        // Page properties belong to the document and its sections, which
        // stand at the top level; inside a group they are something else's.
        if (depth != 1 || !hasParameter || negative)
            continue;
        for (const auto& [name, field] : pageWords) {
            if (word == name) {
                page.*field = double(value) / twipsPerPoint;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return std::nullopt;
    return page;
}

} // namespace tarno
