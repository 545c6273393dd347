#pragma once

// Windows metafiles as RTF holds them. An enhanced metafile goes in as it
// is (\emfblip). A Windows metafile file starts with a placeable header
// that states its bounds and scale; RTF keeps only the records after it
// (\wmetafile8), its size in the picture's own words, so reading one back
// gives it a header again.

#include <QByteArray>
#include <QSize>

#include <optional>

namespace tarno::rtfmetafile {

bool isEnhancedMetafile(const QByteArray& data);
// With or without its placeable header.
bool isWindowsMetafile(const QByteArray& data);

// The records of a Windows metafile: the file without its placeable header.
QByteArray windowsMetafileRecords(const QByteArray& data);

// The picture's extent in hundredths of a millimetre, as \picw and \pich
// give a metafile's: from an enhanced metafile's frame, or a placeable
// header's bounds; absent when the bytes state none.
std::optional<QSize> metafileExtent(const QByteArray& data);

// A Windows metafile file of `records` (as \wmetafile gives them), shown
// `widthTwips` by `heightTwips`: the header bounds its window as the
// records set it, scaled to that size. Absent when the records are no
// metafile.
std::optional<QByteArray> windowsMetafileFile(const QByteArray& records, int widthTwips, int heightTwips);

} // namespace tarno::rtfmetafile
