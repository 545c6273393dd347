#pragma once

#include "Window/DocumentSaving.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QObject;
class QWidget;

namespace tarno {

struct TarnoDocument;

// The window's own way to save when the application supplies none: a
// document with a file Tarno writes is written in place, from a snapshot on
// a worker thread, atomically; any other is offered a save dialog that does
// not block the window.
class FileDocumentSaving : public DocumentSaving
{
public:
    // `path` empty: the document has no file yet. `dialogParent` may be null.
    FileDocumentSaving(TarnoDocument& document, QString path = {}, QWidget* dialogParent = nullptr);
    ~FileDocumentSaving() override;

    const QString& filePath() const { return m_path; }
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    bool hasFile() const override { return !m_path.isEmpty(); }
    bool needsNewName() const override;
    void save(Completion completion) override;
    void saveAs(Completion completion) override;

private:
    void write(const QString& path, Completion completion);

    TarnoDocument& m_document;
    QString m_path;
    QPointer<QWidget> m_dialogParent;
    // Completions arrive through it; gone with this object, so a save that
    // finishes after the window closed is dropped.
    QObject* m_receiver;
};

} // namespace tarno
