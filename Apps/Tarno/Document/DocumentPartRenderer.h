#pragma once

#include "TarnoEngine/RichDocument.h"

#include <memory>
#include <span>

class QTextDocument;

namespace tarno {

// A body written a run of blocks at a time, each run into a text of its own
// that goes on from the one before: appended in order, the texts are what
// TarnoDocument::attributedString writes for the model with those blocks
// (list and note numbers, page breaks). The model gives the notes and the
// page and must outlive it; the blocks need live only for their call.
// Comments need the whole body: a model with comments is written whole.
class DocumentPartRenderer
{
public:
    explicit DocumentPartRenderer(const RichDocument& model);
    ~DocumentPartRenderer();
    DocumentPartRenderer(const DocumentPartRenderer&) = delete;
    DocumentPartRenderer& operator=(const DocumentPartRenderer&) = delete;

    // The next blocks of the body; `last` when the body ends with them,
    // whose text then records the notes no reference shows.
    std::unique_ptr<QTextDocument> render(std::span<const DocumentBlock> blocks, bool last);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tarno
