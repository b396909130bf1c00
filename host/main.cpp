// The design environment's program: the project model, then the application and its main frame with the page
// views and panes joined in.
#include "host/project/common.h"
#include "host/shell/application.h"
#include "host/workbench/workbench.h"

namespace {

// The project model is the program's first static object and lives until the program ends.
tv::CCommon gModel;

}  // namespace

int main(int argc, char** argv) {
    return tv::shell::RunApplication(gModel, argc, argv,
                                     [](tv::shell::CMainFrame& frame) { new tv::workbench::Workbench(frame); });
}
