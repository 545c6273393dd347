#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tarno::test {

// Another program holding the X clipboard and the X selection: what the
// user copied elsewhere. Meant for tests that run on X11 (see rerunOnX11).
class ForeignClipboard
{
public:
    enum class Holding
    {
        text,    // `text`, as plain text
        picture, // a PNG picture and nothing else
        fragment // the editor's private type and nothing else
    };

    // Starts the owner; returns once this process's clipboard shows what it
    // holds (ready() tells whether it did).
    explicit ForeignClipboard(Holding holding, const QString& text = {});
    // The owner quits, if it has not yet.
    ~ForeignClipboard();
    ForeignClipboard(const ForeignClipboard&) = delete;
    ForeignClipboard& operator=(const ForeignClipboard&) = delete;

    bool ready() const { return m_ready; }
    // The owner quits; returns once this process's clipboard has seen it go
    // and holds nothing.
    bool quit();

private:
    QTemporaryDir m_folder;
    QProcess m_owner;
    bool m_ready = false;
};

} // namespace tarno::test
