// The design environment's program: the project model, then the application and its main frame.
#include "host/project/common.h"
#include "host/shell/application.h"

namespace {

// The project model is the program's first static object and lives until the program ends.
tv::CCommon gModel;

}  // namespace

int main(int argc, char** argv) {
    return tv::shell::RunApplication(gModel, argc, argv);
}
