#pragma once

// The formatting commands, one namespace: the target rule, the scope every
// command runs in, and the commands themselves.

#include "Commands/CharacterCommands.h"
#include "Commands/CommandScope.h"
#include "Commands/CommandTarget.h"
#include "Commands/FieldTokenCommands.h"
#include "Commands/ParagraphCommands.h"
#include "Commands/ParagraphStyleCommands.h"
