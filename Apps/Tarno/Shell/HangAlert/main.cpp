#include "Shell/HangAlert/HangAlertDialog.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The alert speaks for the process that hangs: when that process ends,
// however it ends (killed included), the alert goes with it rather than
// offering to quit a program that is gone. Returns false when the process
// named by "--parent PID" has already ended.
bool endWithParent(int argc, char* argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--parent") != 0)
            continue;
        const auto parent = pid_t(std::strtol(argv[i + 1], nullptr, 10));
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that ended before the line above left this process to
        // another one already.
        return getppid() == parent;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!endWithParent(argc, argv))
        return tarno::HangAlertDialog::Dismissed;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarno"));
    tarno::HangAlertDialog alert;
    alert.exec();
    return alert.answer();
}
