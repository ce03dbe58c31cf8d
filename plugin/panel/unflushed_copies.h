// Telling the user about copied messages whose flush to disk failed behind the copy,
// each once, and holding back what would delete messages on a server until every copy
// made so far is safe on disk.
#pragma once

namespace corvane {

// Tells the failures known so far.
void TellUnflushedCopies();

// Waits until every copy made so far is on disk (showing a window while it waits),
// then tells the failures; true when there were none. `before_deleting`: the caller
// deletes messages on a server only on true, and the user is told that nothing is
// deleted, having not yet heard of these failures.
bool WaitForCopiesOnDisk(bool before_deleting);

}  // namespace corvane
