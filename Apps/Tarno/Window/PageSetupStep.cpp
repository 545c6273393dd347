#include "Window/PageSetupStep.h"

#include <QAbstractUndoItem>
#include <QGraphicsTextItem>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <utility>

namespace tarno::PageSetupStep {

namespace {

class PageChange : public QAbstractUndoItem
{
public:
    PageChange(const PageSetup& before, const PageSetup& after, QPointer<QObject> owner, Show show)
        : m_before(before), m_after(after), m_owner(std::move(owner)), m_show(std::move(show))
    {
    }

    void undo() override { show(m_before); }
    void redo() override { show(m_after); }

private:
    void show(const PageSetup& page) const
    {
        // The history can outlive the window that showed the page.
        if (m_owner && m_show)
            m_show(page);
    }

    PageSetup m_before;
    PageSetup m_after;
    QPointer<QObject> m_owner;
    Show m_show;
};

} // namespace

bool record(QGraphicsTextItem& text, const PageSetup& before, const PageSetup& after, QPointer<QObject> owner,
            Show show)
{
    QTextDocument* document = text.document();
    if (!document || before == after || !document->isUndoRedoEnabled())
        return false;
    // An edit block of its own: the step neither joins the typing before it
    // nor the typing after, and the caret comes back where it stood. Closing
    // the block tells of a finished edit, which counts the change and marks
    // the document edited as typing does.
    QTextCursor at = text.textCursor();
    at.beginEditBlock();
    document->appendUndoItem(new PageChange(before, after, std::move(owner), std::move(show)));
    at.endEditBlock();
    return true;
}

} // namespace tarno::PageSetupStep
