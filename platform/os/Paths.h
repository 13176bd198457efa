// The user's folders, from the password database: the environment (HOME) is not read, so
// a host's environment cannot redirect where the editor looks. Any thread.
#pragma once

#include "platform/base/WDL_String.h"

// The user's home folder, without a trailing "/". False and out unchanged when the
// password database has none.
bool HomeFolder(WDL_String* out);
