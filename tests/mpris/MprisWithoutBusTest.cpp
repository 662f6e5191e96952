// Run with DBUS_SESSION_BUS_ADDRESS naming a bus that is not there.
#include "MprisFixture.h"

namespace spindl::qt::test {
namespace {

TEST_F(MprisTest, WithoutASessionBusThePlayerStartsAndSaysNothing)
{
    load();
    CapturedStandardError captured;
    show();
    EXPECT_EQ(mpris.registration(), Mpris::Registration::offBus);
    QTest::mouseClick(window.widgetFor(form.Command1), Qt::LeftButton);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblds"))->text(), QStringLiteral("Disk Status: Playing"));
    EXPECT_EQ(captured.text(), "");
}

} // namespace
} // namespace spindl::qt::test
