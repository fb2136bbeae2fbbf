#pragma once
// roavix-tool-full: the whole tool, with the commands that decode media
// (play, defog). roavix-tool hands those commands to it.

// Runs roavix-tool-full with the same arguments in place of this process.
// The places looked in are HelperProgramCandidates': the tool's folder (a
// build), the helper folder seen from it (an install), then the installed one. Returns only on failure: exit code 2, with
// a message naming the places or the reason.
int ExecFullTool(char* argv[]);
