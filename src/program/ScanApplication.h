#pragma once

namespace kavindo {

// The program as a whole: refuses a second copy in the same session (and asks
// the running copy to show its window), then runs the main window until the
// exit command, a termination signal or the loss of the X server.
class ScanApplication {
public:
    int run(int argc, char* argv[]);
};

} // namespace kavindo
