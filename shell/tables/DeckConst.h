#pragma once

// The deck-constants reader lives with the plain logic; windows include it
// from here.

#include "shell/tables/logic/DeckConst.h"
