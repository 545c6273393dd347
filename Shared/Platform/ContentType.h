#pragma once

// Content types of documents: one table of type identifiers with their MIME
// types, filename extensions and the types each conforms to. Files whose
// extension the table does not know are typed through the shared MIME
// database, as a type named after the MIME type.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QMimeType;

namespace tarno {

class ContentType
{
public:
    // The table's own types.
    static const ContentType& docx();
    static const ContentType& doc();
    static const ContentType& odt();
    static const ContentType& rtf();
    // "net.daringfireball.markdown", conforming to plain text.
    static const ContentType& markdown();
    static const ContentType& text();
    static const ContentType& plainText();
    static const ContentType& sourceCode();
    static const ContentType& script();
    static const ContentType& shellScript();
    static const ContentType& swiftSource();
    static const ContentType& cSource();
    static const ContentType& cPlusPlusSource();
    static const ContentType& objectiveCSource();
    static const ContentType& assemblyLanguageSource();
    static const ContentType& html();
    static const ContentType& xml();
    static const ContentType& json();
    static const ContentType& yaml();

    // The document opens these, in this order.
    static const std::vector<ContentType>& readableContentTypes();
    // The document saves these: DOCX, DOC, ODT, RTF, Markdown, plain text.
    static const std::vector<ContentType>& writableContentTypes();

    // A type of the table by identifier (exact), or by MIME type name.
    static std::optional<ContentType> withIdentifier(const QString& identifier);
    static std::optional<ContentType> withMimeType(const QString& mimeType);
    // The type of a file by the extension of its name (compared in lower
    // case), else by the MIME database's guess from the name; a name that
    // says nothing gives "public.data".
    static ContentType forFileName(const QString& fileName);

    // A type outside the table, e.g. "public.markdown" as another program
    // declares it; it conforms to what `parents` name.
    ContentType(QString identifier, QString mimeType, QStringList extensions, QStringList parents);

    const QString& identifier() const { return m_identifier; }
    const QString& mimeType() const { return m_mimeType; }
    // The first extension, or nothing.
    std::optional<QString> preferredFilenameExtension() const;
    const QStringList& filenameExtensions() const { return m_extensions; }
    // The type itself, its parents, and theirs, through the table.
    bool conforms(const ContentType& other) const;
    // The MIME database's record of the type, when it knows the MIME name.
    std::optional<QMimeType> qMimeType() const;

    bool operator==(const ContentType& other) const { return m_identifier == other.m_identifier; }

private:
    QString m_identifier;
    QString m_mimeType;
    QStringList m_extensions;
    QStringList m_parents;
};

} // namespace tarno
