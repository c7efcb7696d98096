// main() of the window tests: a real application on Qt's offscreen platform.
#include "application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    virn::ui::Application app(argc, argv, QStringLiteral(VIRN_TEST_APP_TITLE));
    return RUN_ALL_TESTS();
}
