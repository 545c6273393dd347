#pragma once

// What a document window shows while its file is still being read, where
// reading takes seconds (the office suite converting a Word 97-2004 file):
// the window is there at once, on its screen, taking the keys, and says what
// it is opening. The document's editor takes its place once the file is read.

#include <QWidget>

class QLabel;

namespace tarno {

class OpeningPlaceholder : public QWidget
{
    Q_OBJECT
public:
    // `fileName`: the name shown, as the user knows the file.
    explicit OpeningPlaceholder(const QString& fileName, QWidget* parent = nullptr);

    // A line under the name, saying what happens once the file is read (a
    // save asked for meanwhile).
    void setNote(const QString& note);

private:
    QLabel* m_note;
};

} // namespace tarno
