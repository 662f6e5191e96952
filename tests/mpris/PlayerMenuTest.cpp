// The player's entries in the window's menu, through the whole wired player
// over fake CD drives: the Drive submenu lists the drives, choosing one puts
// it in as a close of the door does and keeps it for auto; Open Disc Image
// plays the image chosen in its dialog.
#include "MprisFixture.h"

#include "app/DriveChoice.h"
#include "app/PlayerMenu.h"
#include "app/PlayerSources.h"
#include "app/PlayerWiring.h"
#include "app/SourceChoice.h"
#include "tests/cdrom/FakeDrives.h"
#include "tests/support/PrivateEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>

#include <fstream>

namespace spindl::qt::test {
namespace {

class PlayerMenuTest : public ::testing::Test {
public:
    PlayerMenuTest()
    {
        spindl::test::isolatePlayer(environment, folder.path().toStdString());
        std::string error;
        auto opened = app::openSource(*app::readSourceChoice("virtual", error), clock, error);
        EXPECT_TRUE(opened) << error;
        app::PlayerHooks hooks;
        hooks.cdroms = &machine.system;
        hooks.deviceNodes = &machine.nodes;
        player.emplace(clock, std::move(*opened), app::PlayerSettings{.soundServer = false}, hooks);
        ModalBoxCloser closer;
        player->start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&player->window()));
    }
    // The drives the menu looks for are the test's: no look goes on past it.
    ~PlayerMenuTest() override
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !player->menu().lookingForDrives(); }));
    }

    // The Drive submenu's entries once the drives looked for as the menu
    // opened are in: its text, "on" or "off", and "checked".
    std::vector<std::string> listedDrives()
    {
        QTest::mouseClick(player->window().windowHandle(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !player->menu().lookingForDrives(); }));
        QMenu& drives = player->menu().drives();
        std::vector<std::string> entries;
        for (QAction* entry : drives.actions())
            entries.push_back(entry->text().toStdString() + (entry->isEnabled() ? " on" : " off") +
                              (entry->isChecked() ? " checked" : ""));
        if (QApplication::activePopupWidget() != nullptr) QApplication::activePopupWidget()->close();
        return entries;
    }

    std::string settingsFile()
    {
        std::ifstream file((folder.path() + "/spindl/spindl.conf").toStdString());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    QTemporaryDir folder;
    spindl::test::ScopedEnvironment environment;
    spindl::test::FakeDrives machine;
    SteadyClock clock;
    std::optional<app::WiredPlayer> player;
};

TEST_F(PlayerMenuTest, ADriveChosenFromTheMenuComesInAsADoorCloseAndIsKeptForAuto)
{
    const std::vector<std::string> listed{
        "ASUS DRW-24D5MT (/dev/sr0) on",
        "HL-DT-ST BD-RE BH16NS40 (/dev/sr1, /dev/cdrom), audio CD on",
        "CD drive (/dev/sr3): cannot open, permission denied off",
    };
    EXPECT_EQ(listedDrives(), listed) << "the built-in discs play: no drive checked";

    Form1& form = player->form();
    player->menu().drives().actions()[1]->trigger();
    // As after a close of the door: stopped, the new disc's tracks shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->sources().drive() == "/dev/sr1"; }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return form.lblds.visible() && form.lblds.caption() == "Disk Status: Stopped" &&
               form.Label7.caption() == "Total Tracks:   4";
    })) << form.lblds.caption()
        << ", " << form.Label7.caption();
    EXPECT_EQ(machine.withAudio.ejects, 0) << "nothing moved the tray";
    std::vector<std::string> chosen = listed;
    chosen[1] += " checked";
    EXPECT_EQ(listedDrives(), chosen);

    // Kept by its serial, which finds it wherever its node is next time, and
    // taken by auto before the first drive found.
    EXPECT_NE(settingsFile().find("drive = /dev/sr1\n"), std::string::npos) << settingsFile();
    EXPECT_NE(settingsFile().find("drive-serial = HL-DT-ST_BD-RE_BH16NS40_K0002\n"), std::string::npos);
    std::string error;
    auto automatic = *app::readSourceChoice("auto", error);
    EXPECT_EQ(app::openSource(automatic, clock, error, machine.system)->said, "playing the CD drive /dev/sr0");
    automatic.drive = app::chosenDrive(machine.system, machine.nodes);
    EXPECT_EQ(automatic.drive, "/dev/sr1");
    EXPECT_EQ(app::openSource(automatic, clock, error, machine.system)->said,
              "playing the CD drive /dev/sr1, chosen last");
    machine.nodes.identities["/dev/sr0"].serial = "HL-DT-ST_BD-RE_BH16NS40_K0002";
    machine.nodes.identities["/dev/sr1"].serial.clear();
    EXPECT_EQ(app::chosenDrive(machine.system, machine.nodes), "/dev/sr0") << "the drive moved to another node";
}

TEST_F(PlayerMenuTest, OpenDiscImagePlaysTheImageChosenInItsDialog)
{
    const std::string sheet = (folder.path() + "/one.cue").toStdString();
    std::ofstream((folder.path() + "/one.bin").toStdString(), std::ios::binary) << std::string(20 * 75 * 2352, '\0');
    std::ofstream(sheet) << "FILE \"one.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";

    QTest::mouseClick(player->window().windowHandle(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = static_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(menu->actions().front()->text(), QStringLiteral("Open Disc Image\u2026"));
    menu->actions().front()->trigger();
    menu->close();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = player->window().findChild<QFileDialog*>()) != nullptr; }));
    EXPECT_TRUE(dialog->isVisible());
    dialog->selectFile(QString::fromStdString(sheet));
    QMetaObject::invokeMethod(dialog, "accept");

    Form1& form = player->form();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return form.lblds.caption() == "Disk Status: Playing" && form.Label7.caption() == "Total Tracks:   1";
    })) << form.lblds.caption()
        << ", " << form.Label7.caption();
    EXPECT_EQ(player->sources().loadedImage(), sheet);
}

} // namespace
} // namespace spindl::qt::test
