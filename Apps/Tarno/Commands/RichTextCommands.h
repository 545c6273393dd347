#pragma once

// The formatting commands, one namespace: the target rule, the scope every
// command runs in, and the commands themselves.

#include "Commands/BreakCommands.h"
#include "Commands/CharacterCommands.h"
#include "Commands/CommandScope.h"
#include "Commands/CommandTarget.h"
#include "Commands/CommentCommands.h"
#include "Commands/ExportCommands.h"
#include "Commands/FieldTokenCommands.h"
#include "Commands/FindCommands.h"
#include "Commands/FootnoteCommands.h"
#include "Commands/ImageCommands.h"
#include "Commands/InputRules.h"
#include "Commands/LinkCommands.h"
#include "Commands/ListCommands.h"
#include "Commands/PageKeys.h"
#include "Commands/PageMenuCommands.h"
#include "Commands/ParagraphCommands.h"
#include "Commands/ParagraphStyleCommands.h"
#include "Commands/TableCommands.h"
#include "Commands/TableOfContents.h"
#include "Commands/TextColumns.h"
