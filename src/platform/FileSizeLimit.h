// SPDX-License-Identifier: MIT
#pragma once

// A write past the process's file-size limit (ulimit -f) ends the process with SIGXFSZ on Unix,
// losing the note; after this it fails with an error like a full disk, and the save sees it.
// Elsewhere this does nothing.
void reportFileSizeLimitAsWriteError();
