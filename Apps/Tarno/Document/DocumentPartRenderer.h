#pragma once

#include "TarnoEngine/RichDocument.h"

#include <cstddef>
#include <memory>

class QTextDocument;

namespace tarno {

// A model's body written a run of blocks at a time, each run into a text of
// its own that goes on from the one before: appended in order, the texts
// are what TarnoDocument::attributedString writes for the whole body (list
// and note numbers, page breaks). The model must outlive it; its blocks may
// grow between calls. Comments need the whole body: a model with comments
// is written whole.
class DocumentPartRenderer
{
public:
    explicit DocumentPartRenderer(const RichDocument& model);
    ~DocumentPartRenderer();
    DocumentPartRenderer(const DocumentPartRenderer&) = delete;
    DocumentPartRenderer& operator=(const DocumentPartRenderer&) = delete;

    // The blocks [from, to) of the model; `last` when the body ends with
    // them, whose text then records the notes no reference shows.
    std::unique_ptr<QTextDocument> render(std::size_t from, std::size_t to, bool last);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tarno
