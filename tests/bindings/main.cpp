// The contract suite runs on the Qt toolkit too where it is built: that needs
// a QApplication, offscreen when there is no display.
#include <gtest/gtest.h>

#ifdef SPINDL_QT_BINDING
#include <QApplication>
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef SPINDL_QT_BINDING
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
