// The main of every test program. It runs only inside the sandbox that CTest gives it (a home, serial devices,
// databases and shared memory of its own), so that a test program started by hand never reaches the user's folders,
// the user's data sources or the machine's serial ports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (std::getenv("TALVANE_SERIAL_DEVICES") == nullptr) {
        std::fprintf(stderr,
                     "%s: run it through CTest (ctest --test-dir build -R NAME), which gives it a home, serial "
                     "devices and databases of its own\n",
                     argv[0]);
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
