#pragma once

namespace quillbrook::app {

/// Creates the application, runs start-up and the event loop. @return the process exit status.
int RunApplication(int argc, char* argv[]);

}  // namespace quillbrook::app
