#pragma once

#include "platform/QueuedSources.h"

#include <QString>

#include <functional>

class OutputRecord;

// One movie's way from the tool's run to its final name.
namespace MovieOutput {

struct Movie
{
    QString label;  // as the list shows it
    QString source;
    QString output; // the final name
};

// How the tool's run on the temporary ended.
struct ToolRun
{
    bool programEnded = false; // the program is ending: nothing may be looked at any more
    int exitCode = 0;
    QString output;
};

struct Result
{
    bool ready = false;        // this movie's own whole movie is under its final name
    bool programEnded = false;
    QString errorLines;        // for the batch's error text; a ready movie can have some too
};

// Converts `movie` through `runTool`, which runs the tool with the temporary
// path it is given as its output. Before the run it refuses an output that
// would replace a source, another source's movie, or what cannot take a movie,
// and notes what stands under the final name. After it, the movie counts only
// when the tool exited 0 and left a whole container; it is then synced and
// takes its final name only over what was noted, and only when that is none
// of the list's own files. `written` gains it. A temporary that is no movie
// is removed, or named where it stays. `beforeFinalName`, when given, is
// taken right before the final name is given, after every check (for tests).
Result convert(const Movie &movie, const QueuedSources &queuedSources, OutputRecord &written,
               const std::function<ToolRun(const QString &temporary)> &runTool,
               const std::function<void()> &beforeFinalName = {});

} // namespace MovieOutput
