// Puts one thing on the X clipboard (and the X selection, which the middle
// button pastes), says "ready" on its standard output, and holds them until
// its standard input closes; then it quits, and with it goes the clipboard's
// owner.
//
//     tarno-clipboard-owner text FILE    the file's UTF-8 text, as plain text
//     tarno-clipboard-owner picture      a PNG picture and nothing else
//     tarno-clipboard-owner fragment     the editor's private type and nothing else

#include "../../Platform/PngFixture.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

std::unique_ptr<QMimeData> content(const QStringList& arguments)
{
    auto data = std::make_unique<QMimeData>();
    const QString kind = arguments.value(1);
    if (kind == QLatin1String("text")) {
        QFile file(arguments.value(2));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        data->setText(QString::fromUtf8(file.readAll()));
    } else if (kind == QLatin1String("picture")) {
        data->setData(QStringLiteral("image/png"), tarno::test::pngBytes(4, 4));
    } else if (kind == QLatin1String("fragment")) {
        data->setData(QStringLiteral("application/x-tarno-fragment"),
                      QByteArrayLiteral("\x01\x02not a fragment"));
    } else {
        return nullptr;
    }
    return data;
}

std::unique_ptr<QMimeData> copy(const QMimeData& data)
{
    auto twin = std::make_unique<QMimeData>();
    for (const QString& format : data.formats())
        twin->setData(format, data.data(format));
    return twin;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::unique_ptr<QMimeData> data = content(QCoreApplication::arguments());
    if (!data) {
        std::fputs("usage: tarno-clipboard-owner text FILE | picture | fragment\n", stderr);
        return 2;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->setMimeData(copy(*data).release(), QClipboard::Selection);
    clipboard->setMimeData(data.release(), QClipboard::Clipboard);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    // The X server has made this program the owner before it says so.
    QGuiApplication::sync();
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
