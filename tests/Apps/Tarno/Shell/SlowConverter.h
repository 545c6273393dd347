#pragma once

// A stand-in for the office suite, first on the PATH while it lives. It
// converts a Word 97-2004 file as the suite does (the DOCX it is given,
// written into the folder after --outdir under the input's name), but only
// once released, and leaves a child process running beside it as the
// suite's launcher does, so that a test sees a conversion under way and
// whether its whole process group was ended.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace tarno::test {

class SlowConverter
{
public:
    // Converts into `docx`, or, with `fails`, writes nothing, as the suite
    // does with a file it cannot read.
    explicit SlowConverter(const QByteArray& docx, bool fails = false) : m_path(qgetenv("PATH"))
    {
        write(QStringLiteral("result.docx"), docx);
        const QByteArray here = m_folder.path().toUtf8();
        write(QStringLiteral("soffice"),
              "#!/bin/sh\nout=\nlast=\nwhile [ $# -gt 0 ]; do\n"
              "  case \"$1\" in --outdir) out=\"$2\"; shift;; esac\n  last=\"$1\"; shift\ndone\n"
              "sleep 600 &\nchild=$!\necho $child > '" +
                  here + "/child'\necho $$ > '" + here + "/started'\nwhile [ ! -e '" + here +
                  "/release' ]; do sleep 0.05; done\nkill $child\n" +
                  (fails ? QByteArray("exit 0\n")
                         : "name=$(basename \"$last\")\ncp '" + here +
                               "/result.docx' \"$out/${name%.*}.docx\"\n"));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("soffice")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", here + ':' + m_path);
    }
    ~SlowConverter()
    {
        release();
        qputenv("PATH", m_path);
    }
    SlowConverter(const SlowConverter&) = delete;
    SlowConverter& operator=(const SlowConverter&) = delete;

    // Bytes that pass for a Word 97-2004 file until the suite reads them.
    static QByteArray wordDocument()
    {
        QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        bytes.append(QByteArray(504, '\0'));
        return bytes;
    }

    bool started() const { return QFile::exists(m_folder.filePath(QStringLiteral("started"))); }
    void release() { write(QStringLiteral("release"), {}); }

    // Whether the stand-in, or the child it left, still runs; false once
    // both were ended (each may linger a moment as it dies, and as a zombie).
    bool running() const
    {
        const auto runs = [this](const QString& name) {
            QFile file(m_folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            QFile status(QStringLiteral("/proc/%1/stat").arg(file.readAll().trimmed().toInt()));
            if (!status.open(QIODevice::ReadOnly))
                return false;
            const QByteArray stat = status.readAll();
            const QByteArray state = stat.mid(stat.lastIndexOf(')') + 2, 1);
            return state != "Z" && state != "X";
        };
        return runs(QStringLiteral("started")) || runs(QStringLiteral("child"));
    }
    // Waits, bounded, for the stand-in and its child to be ended.
    bool ended() const
    {
        QDeadlineTimer deadline(5000);
        while (running() && !deadline.hasExpired())
            QThread::msleep(10);
        return !running();
    }

private:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    QTemporaryDir m_folder;
    QByteArray m_path;
};

} // namespace tarno::test
