#pragma once

#include <QObject>

namespace tarno {

// A process-wide object with no state of its own, made on first access and
// kept for the life of the process; a stable target for undo registrations
// that have no natural owner.
class UndoBox : public QObject
{
    Q_OBJECT
public:
    static UndoBox& shared();

private:
    UndoBox() = default;
};

} // namespace tarno
