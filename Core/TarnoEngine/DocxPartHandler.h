#pragma once

#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/KeptMarkupRecorder.h"
#include "TarnoEngine/XmlReader.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tarno {

// The base of the handlers that read one part of a .docx package. Some
// elements stand for content the document does not show (deleted text, the
// previous formatting of a changed property, alternative-content fallbacks);
// such an element is passed over whole here, so a part's handler sees only
// the elements and text outside it, by local name ("p" for "w:p").
//
// `Part` derives from this and has, callable from here:
//   void startContent(std::string_view name, const XmlAttributes&);
//   void endContent(std::string_view name);        // optional
//   void contentCharacters(std::string_view text); // optional
//   static bool isSkipped(std::string_view name);  // optional, see below
// The calls are resolved at compile time: the body part's handler meets
// every element of the largest part, and a second virtual call per event
// showed in the reading benchmark.
template <typename Part> class DocxPartHandler : public XmlHandler
{
public:
    void startElement(std::string_view qualifiedName, const XmlAttributes& attributes) final
    {
        for (KeptMarkupRecorder* recorder : m_recorders) {
            if (recorder)
                recorder->start(qualifiedName, attributes);
        }
        startUnrecorded(qualifiedName, attributes);
        for (std::size_t k = 0; k < recorderSlots; ++k) {
            if (m_startingRecorders[k]) {
                m_recorders[k] = m_startingRecorders[k];
                m_startingRecorders[k] = nullptr;
                m_recorders[k]->start(qualifiedName, attributes);
            }
        }
    }

    void endElement(std::string_view qualifiedName) final
    {
        for (KeptMarkupRecorder*& recorder : m_recorders) {
            if (!recorder)
                continue;
            recorder->end(qualifiedName);
            if (recorder->finished())
                recorder = nullptr;
        }
        if (m_skipDepth > 0) {
            if (--m_skipDepth == 0)
                m_observingSkipped = false;
            return;
        }
        part().endContent(XmlReader::localName(qualifiedName));
    }

    void characters(std::string_view text) final
    {
        for (KeptMarkupRecorder* recorder : m_recorders) {
            if (recorder)
                recorder->characters(text);
        }
        if (m_skipDepth == 0)
            part().contentCharacters(text);
    }

    // Whether an element is passed over before startContent sees it; by
    // default the elements docx::isSkippedContent names.
    static bool isSkipped(std::string_view name) { return docx::isSkippedContent(name); }
    void endContent(std::string_view) {}
    void contentCharacters(std::string_view) {}
    // Elements inside one passed over, while observeSkipped() asked for them.
    void skippedContent(std::string_view, const XmlAttributes&) {}

protected:
    // Called from startContent: passes over the element being started with
    // everything it holds; its end does not reach endContent either.
    void skipElement() { m_skipDepth = 1; }
    // Called right after skipElement(): the elements inside the one passed
    // over still reach skippedContent (their text does not), until it ends.
    void observeSkipped() { m_observingSkipped = true; }
    // Called from startContent: the element being started, with all it
    // holds, passed over or not, is written down by `recorder` as it is
    // read, until its end has been recorded (before it reaches endContent).
    // One recording at a time.
    void recordElement(KeptMarkupRecorder& recorder) { m_startingRecorders[0] = &recorder; }
    bool recording() const { return m_recorders[0] || m_startingRecorders[0]; }
    // The same for a property element's child, which may stand inside an
    // element being recorded: one such recording at a time, beside it.
    void recordProperty(KeptMarkupRecorder& recorder) { m_startingRecorders[1] = &recorder; }
    bool recordingProperty() const { return m_recorders[1] || m_startingRecorders[1]; }

private:
    Part& part() { return static_cast<Part&>(*this); }

    void startUnrecorded(std::string_view qualifiedName, const XmlAttributes& attributes)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            if (m_observingSkipped)
                part().skippedContent(XmlReader::localName(qualifiedName), attributes);
            return;
        }
        const auto name = XmlReader::localName(qualifiedName);
        if (Part::isSkipped(name)) {
            skipElement();
            return;
        }
        part().startContent(name, attributes);
    }

    // Open elements inside the one passed over, itself included.
    int m_skipDepth = 0;
    bool m_observingSkipped = false;
    static constexpr std::size_t recorderSlots = 2;
    std::array<KeptMarkupRecorder*, recorderSlots> m_recorders{};
    std::array<KeptMarkupRecorder*, recorderSlots> m_startingRecorders{};
};

} // namespace tarno
