#pragma once

#include "FormatKit/Bytes.h"

#include <string>
#include <vector>

namespace tarno {

// One comment of "word/comments.xml": its date as written (normally ISO
// 8601), its text the text of its paragraphs joined by "\n" and trimmed of
// white space at both ends.
struct DocxParsedComment
{
    std::string id;
    std::string author;
    std::string date;
    std::string text;
    std::string initials;
};

// Reads the comments part, in the part's order; a later comment of the same
// id replaces an earlier one in its place, a comment without id is skipped.
// Malformed XML keeps the comments completed before the error.
class DocxCommentsParser
{
public:
    DocxCommentsParser() = delete;

    static std::vector<DocxParsedComment> parse(const Bytes& xml);
};

} // namespace tarno
