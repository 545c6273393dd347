/*
 * Runs expat and turns its C callbacks into XmlHandler calls. A Stream owns the parser and a
 * ParseContext, which expat passes to each callback as user data. Callbacks record a handler's
 * exception or a refused document type there and stop the parser; feed() reads those records once
 * XML_Parse has returned and turns them into an exception or a Result. The first failure is
 * stored, so later feeds return it without parsing. parse() is a Stream fed once.
 */
#include "TarnoEngine/XmlReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace tarno {
namespace {

// XML_Parse takes an int length; larger texts are fed in slices.
constexpr std::size_t maxSliceBytes = std::size_t{1} << 30;

struct ParserDeleter
{
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserHandle = std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter>;

struct ParseContext
{
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    std::exception_ptr failure;
    bool doctypeRefused = false;
    // Needed besides XML_StopParser because expat may still deliver some callbacks after it, such
    // as the end of an empty element whose start handler stopped the parse.
    bool stopped = false;
};

// No exception may cross expat's C frames: the first one is kept and the
// parse stopped; parse() rethrows it once XML_Parse has returned.
template <typename Call> void guarded(void* userData, Call&& call)
{
    auto* context = static_cast<ParseContext*>(userData);
    if (context->stopped)
        return;
    try {
        call(*context->handler);
    } catch (...) {
        context->failure = std::current_exception();
        context->stopped = true;
        // XML_FALSE makes the stop final rather than a suspension, so XML_Parse returns an error.
        XML_StopParser(context->parser, XML_FALSE);
    }
}

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    guarded(userData, [&](XmlHandler& handler) { handler.startElement(name, XmlAttributes(attributes)); });
}

void XMLCALL onEnd(void* userData, const XML_Char* name)
{
    guarded(userData, [&](XmlHandler& handler) { handler.endElement(name); });
}

void XMLCALL onCharacters(void* userData, const XML_Char* text, int length)
{
    guarded(userData, [&](XmlHandler& handler) {
        // Expat's text is not null-terminated, so the length has to go with it.
        handler.characters(std::string_view(text, static_cast<std::size_t>(length)));
    });
}

void XMLCALL onDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto* context = static_cast<ParseContext*>(userData);
    if (context->stopped)
        return;
    // A flag of its own lets feed() name the refusal instead of reporting expat's general abort
    // error.
    context->doctypeRefused = true;
    context->stopped = true;
    XML_StopParser(context->parser, XML_FALSE);
}

std::string describeError(XML_Parser parser)
{
    const char* message = XML_ErrorString(XML_GetErrorCode(parser));
    std::string description = message ? message : "Unknown";
    description += " (line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                   std::to_string(XML_GetCurrentColumnNumber(parser)) + ")";
    return description;
}

} // namespace

std::optional<std::string_view> XmlAttributes::value(std::string_view name) const
{
    if (!m_pairs)
        return std::nullopt;
    // Names and values alternate, ended by a null name. After equal leading bytes the next one
    // must be the terminator: looking up "val" passes over "value", whose fourth byte is 'u'.
    for (const char* const* pair = m_pairs; pair[0]; pair += 2) {
        // Compared without measuring every attribute name first: elements of
        // real documents carry many attributes and are looked up often.
        if (std::strncmp(pair[0], name.data(), name.size()) == 0 && pair[0][name.size()] == '\0')
            return std::string_view(pair[1]);
    }
    return std::nullopt;
}

std::optional<std::string_view> XmlAttributes::value(std::string_view name,
                                                     std::string_view alternative) const
{
    // An attribute present with an empty value counts as found, so the alternative is not
    // consulted.
    if (auto found = value(name))
        return found;
    return value(alternative);
}

XmlReader::Result XmlReader::parse(const Bytes& xml, XmlHandler& handler)
{
    return parse(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()), handler);
}

// Expat keeps the address of `context`, so it must not move while the parser lives; the state is
// therefore held on the heap.
struct XmlReader::Stream::State
{
    ParserHandle parser;
    ParseContext context;
    std::optional<Result> failed;
};

XmlReader::Stream::Stream(XmlHandler& handler) : m_state(std::make_unique<State>())
{
    m_state->parser.reset(XML_ParserCreate(nullptr));
    XML_Parser parser = m_state->parser.get();
    if (!parser)
        throw std::bad_alloc();
    m_state->context.parser = parser;
    m_state->context.handler = &handler;
    XML_SetUserData(parser, &m_state->context);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlReader::Stream::~Stream() = default;

XmlReader::Result XmlReader::Stream::feed(std::string_view piece, bool last)
{
    if (m_state->failed)
        return *m_state->failed;
    XML_Parser parser = m_state->parser.get();
    bool ok = true;
    // Runs at least once, so an empty last piece still tells expat that the text has ended.
    do {
        const std::size_t slice = std::min(piece.size(), maxSliceBytes);
        // Only the slice that uses up the piece may be final. A last piece of 2.5 GiB goes in as
        // 1, 1 and 0.5 GiB, and just the third is marked.
        const bool isFinal = last && slice == piece.size();
        ok = XML_Parse(parser, piece.data(), static_cast<int>(slice), isFinal) == XML_STATUS_OK;
        piece.remove_prefix(slice);
    } while (ok && !piece.empty());

    ParseContext& context = m_state->context;
    // Handler exceptions and refusals are looked at before `ok`, because both also make XML_Parse
    // fail. The failure is stored before rethrowing, so a later feed() returns it instead of
    // resuming; the exchange means the exception is thrown only once.
    if (context.failure) {
        m_state->failed = Result{false, "stopped by its reader"};
        std::rethrow_exception(std::exchange(context.failure, nullptr));
    }
    if (context.doctypeRefused)
        m_state->failed = Result{false, "document type declarations are not allowed (line " +
                                            std::to_string(XML_GetCurrentLineNumber(parser)) + ")"};
    else if (!ok)
        m_state->failed = Result{false, describeError(parser)};
    return m_state->failed.value_or(Result{});
}

XmlReader::Result XmlReader::parse(std::string_view xml, XmlHandler& handler)
{
    return Stream(handler).feed(xml, true);
}

} // namespace tarno
