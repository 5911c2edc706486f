// The core's session for code that also includes Qt: Qt defines "slots" as a macro, and the
// decoded-value table has a member of that name, so the macro is lifted around the include.
#pragma once

#pragma push_macro("slots")
#undef slots
#include "decode/session.h"
#pragma pop_macro("slots")
