/*
 * Hands callers one function-local static, whose first construction C++ makes thread-safe.
 */
#include "UIComponents/UndoBox.h"

namespace tarno {

UndoBox& UndoBox::shared()
{
    static UndoBox box;
    return box;
}

} // namespace tarno
