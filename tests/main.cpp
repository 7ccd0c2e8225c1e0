#include <gmock/gmock.h>

#include "platform/environment.h"

int main(int argc, char** argv) {
    talvoran::platform::prepare_process();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
