// refhost: the reference host. A logbook over SQLite that loads a plug-in and offers it the
// host's interfaces; on the command line it imports ADIF logs, queries the logbook, runs the
// LoTW verification as a user would, or shows its window (CommandLine.h).
#include "Host/App/CommandLine.h"

int main(int argc, char** argv) {
    return RefHost::RunCommandLine(argc, argv);
}
