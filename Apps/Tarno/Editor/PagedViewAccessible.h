#pragma once

#include <QAccessibleWidget>

namespace tarno {

class PagedDocumentView;

// Screen readers see the page view as one editable text area over the whole
// document, named after the page that holds the caret ("Page 3"): graphics
// items have no accessible interface of their own.
class PagedViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit PagedViewAccessible(PagedDocumentView* view);

    // Installs the factory that gives every PagedDocumentView this interface.
    static void install();

    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    PagedDocumentView* view() const;
    QString plainText() const;
};

} // namespace tarno
