#pragma once
// The database write of the backup window, kept out of UMainDataModule.h because only that
// window makes it.

#include "core/UmyUserSecurityData.h"

class TMyDataModule;

// Ends every other attachment to the database (the other workstations) before a backup or a
// restore; needs the backup right of `usd`. False with LastErrorText() when refused or when the
// server would not end them.
bool DropOtherAttachments(TMyDataModule &dm, const TmyUserSecurityData &usd);
