#pragma once

class QThreadPool;

namespace lorvane {

/// The one thread document files are read on, for the whole program: reads run one at a time, so opening file
/// after file never has several read side by side, each holding its own copy of a large file. A stopped read
/// ends at its next step and the next one waits for it. Nothing ever waits for this thread to finish: a read
/// stuck in the file system (a network share that stopped answering) cannot hold the program's end, and is
/// left behind when the program ends.
QThreadPool& importThread();

} // namespace lorvane
