#include "Shell/RecoveryCopies.h"

#include "Document/DocumentFileIO.h"
#include "Document/FileFailures.h"
#include "Platform/ContentType.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace tarno {

namespace {

const QString copySuffix = QStringLiteral(".docx");
const QString noteSuffix = QStringLiteral(".json");
const QString originalKey = QStringLiteral("file");

// An id names two files in the folder: nothing but the UUID's own letters.
bool isId(const QString& id)
{
    return !QUuid::fromString(QStringLiteral("{%1}").arg(id)).isNull();
}

} // namespace

RecoveryCopies::RecoveryCopies(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
    m_worker.setMaxThreadCount(1);
}

RecoveryCopies::~RecoveryCopies()
{
    m_worker.waitForDone();
}

QString RecoveryCopies::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString RecoveryCopies::copyPath(const QString& folder, const QString& id)
{
    return QDir(folder).filePath(id + copySuffix);
}

QString RecoveryCopies::notePath(const QString& folder, const QString& id)
{
    return QDir(folder).filePath(id + noteSuffix);
}

void RecoveryCopies::write(const QString& folder, const QString& id, const Bytes& docx,
                           const QString& originalPath)
{
    // The copies hold the user's writing: theirs alone to read.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("The folder \u201c%1\u201d could not be made.").arg(folder).toStdString());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFileAtomically(copyPath(folder, id), docx);
    // The note last: a copy is offered back only once it is whole.
    const QByteArray json =
        QJsonDocument(QJsonObject{{originalKey, originalPath}}).toJson(QJsonDocument::Compact);
    writeFileAtomically(notePath(folder, id), Bytes(json.begin(), json.end()));
}

void RecoveryCopies::keep(const QString& id, DocumentSnapshot snapshot, const QString& originalPath,
                          DocumentSaving::Completion completion)
{
    QPointer<RecoveryCopies> self(this);
    ++*m_underWay;
    m_worker.start([snapshot = std::move(snapshot), folder = m_folder, id, originalPath, self, completion,
                    underWay = m_underWay] {
        SaveOutcome outcome = SaveOutcome::succeeded();
        try {
            write(folder, id, snapshot.fileWrapper(ContentType::docx()), originalPath);
        } catch (const std::exception& error) {
            outcome =
                SaveOutcome::failed(QStringLiteral("Tarno could not keep a recovery copy of your changes. ") +
                                    failureText(error, FileAccess::writing));
        }
        --*underWay;
        QMetaObject::invokeMethod(
            self.data(),
            [self, outcome, completion] {
                if (self && completion)
                    completion(outcome);
            },
            Qt::QueuedConnection);
    });
}

void RecoveryCopies::discard(const QString& id)
{
    if (id.isEmpty())
        return;
    ++*m_underWay;
    m_worker.start([copy = copyPath(id), note = notePath(m_folder, id), underWay = m_underWay] {
        QFile::remove(note);
        QFile::remove(copy);
        --*underWay;
    });
}

QList<RecoveryCopies::Copy> RecoveryCopies::found() const
{
    QList<Copy> copies;
    QFileInfoList notes = QDir(m_folder).entryInfoList({QStringLiteral("*") + noteSuffix}, QDir::Files,
                                                       QDir::Time | QDir::Reversed);
    for (const QFileInfo& note : notes) {
        const QString id = note.completeBaseName();
        if (!isId(id) || !QFileInfo(copyPath(id)).isFile())
            continue;
        QFile file(note.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString original =
            QJsonDocument::fromJson(file.readAll()).object().value(originalKey).toString();
        copies.push_back(Copy{id, copyPath(id), original});
    }
    return copies;
}

bool RecoveryCopies::waitForDone(int msecs)
{
    return m_worker.waitForDone(msecs);
}

} // namespace tarno
