#pragma once
// roavix-tool-full: the whole tool, with the commands that decode media
// (play, defog). roavix-tool hands those commands to it.

// Runs roavix-tool-full with the same arguments in place of this process.
// The places looked in: the tool's folder, the installed program folder seen
// from it, then the installed one. Returns only on failure: exit code 2, with
// a message naming the places or the reason.
int ExecFullTool(char* argv[]);
