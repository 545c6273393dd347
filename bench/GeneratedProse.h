#pragma once

// Deterministic prose for the layout benchmarks, the same on every run so
// that page counts and timings stay comparable.

#include <QFont>
#include <QString>
#include <QTextBlockFormat>

namespace {

// Paragraph n: 60 + (n * 37) % 80 words from `words`, twenty of them in
// UTF-8.
QString generatedParagraph(int n, const char* const (&words)[20])
{
    QString text;
    const int count = 60 + (n * 37) % 80;
    for (int k = 0; k < count; ++k) {
        if (k)
            text += u' ';
        text += QString::fromUtf8(words[(n * 7 + k * 13) % 20]);
    }
    return text;
}

QString generatedParagraph(int n)
{
    static const char* const words[] = {"layout", "pages",  "paper", "margin", "the",   "a",      "flows",
                                        "into",   "text",   "lines", "break",  "quiet", "column", "river",
                                        "stone",  "window", "of",    "and",    "with",  "every"};
    return generatedParagraph(n, words);
}

// The prose's look: 12-point Liberation Serif, 115% lines, 8 points after
// each paragraph.
QFont proseFont()
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPointSizeF(12);
    return font;
}

QTextBlockFormat proseBlockFormat()
{
    QTextBlockFormat format;
    format.setBottomMargin(8);
    format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    return format;
}

} // namespace
