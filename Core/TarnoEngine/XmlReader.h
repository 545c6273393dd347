#pragma once

#include "FormatKit/Bytes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarno {

// The attributes of one element as the reader hands them to a handler: names
// exactly as written ("w:val"), values with entities resolved. Views are
// valid only during the callback.
class XmlAttributes
{
public:
    explicit XmlAttributes(const char* const* pairs) : m_pairs(pairs) {}

    // The value of the attribute named exactly `name`, or nothing.
    std::optional<std::string_view> value(std::string_view name) const;
    // The first present of `name` and `alternative` ("val", then "w:val").
    std::optional<std::string_view> value(std::string_view name, std::string_view alternative) const;
    // Calls f(name, value) for every attribute, in document order.
    template <typename F> void forEach(F&& f) const
    {
        for (const char* const* pair = m_pairs; pair && pair[0]; pair += 2)
            f(std::string_view(pair[0]), std::string_view(pair[1]));
    }

private:
    const char* const* m_pairs;
};

// Receives the events of one parse, in document order. Names are qualified
// names as written ("w:p"); XmlReader::localName() strips the prefix. Text of
// one element may arrive in several pieces. An exception thrown by a handler
// stops the parse and leaves XmlReader::parse() unchanged.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    virtual void startElement(std::string_view name, const XmlAttributes& attributes) {}
    virtual void endElement(std::string_view name) {}
    virtual void characters(std::string_view text) {}
};

// A streaming XML reader over expat without namespace processing. Package
// XML comes from outside, so a document type declaration is refused before
// any of it is read: no entity can be declared, expanded or fetched.
class XmlReader
{
public:
    struct Result
    {
        bool ok = true;
        // The parser's description of the failure with its position, e.g.
        // "mismatched tag (line 3, column 4)"; empty when ok.
        std::string errorDescription;
    };

    XmlReader() = delete;

    // Parses the whole text, calling `handler` for each event. Malformed XML
    // is not an exception: the events before the error have been delivered,
    // and the result says what went wrong.
    static Result parse(std::string_view xml, XmlHandler& handler);
    static Result parse(const Bytes& xml, XmlHandler& handler);

    // A parse fed its text in pieces, so a caller can stop between pieces
    // and go on later. The handler must outlive it.
    class Stream
    {
    public:
        explicit Stream(XmlHandler& handler);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        // Parses the next piece; `last` says no more text follows. After a
        // result that is not ok, nothing more is parsed. Rethrows what the
        // handler threw.
        Result feed(std::string_view piece, bool last);

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

    // The text after the last ':' ("w:p" -> "p").
    static std::string_view localName(std::string_view qualifiedName)
    {
        const auto colon = qualifiedName.rfind(':');
        return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    }
};

} // namespace tarno
