#pragma once

#include <QString>

namespace tarno {

// The folder a save or export dialog opens in: the folder of the document's
// file when it has one that still exists, else the user's documents folder,
// else the home folder. Never the folder the application was started from.
QString dialogFolder(const QString& documentPath = {});

} // namespace tarno
