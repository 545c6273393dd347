#include "Commands/WindowOrder.h"
#include "Document/DocumentFonts.h"
#include "Document/Preferences.h"
#include "Document/TarnoDocument.h"
#include "Window/TarnoEditorView.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarno"));
    tarno::installFontSubstitutions();
    // Formatting commands find their window by activation order, so every
    // activation must be seen from the start.
    tarno::WindowOrder::shared();
    // One blank document window until the application shell opens windows
    // per document.
    auto document = std::make_shared<tarno::TarnoDocument>(tarno::Preferences::shared());
    tarno::TarnoEditorView window(document, tarno::Preferences::shared());
    window.setWindowTitle(QStringLiteral("Untitled"));
    window.setMinimumSize(800, 600);
    window.resize(1100, 800);
    window.show();
    return QApplication::exec();
}
