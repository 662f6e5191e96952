// The disc's titles name the track cells for the pointer and for screen
// readers; the captions stay the numbers.
#include "QtFixture.h"

#include <QAccessible>

namespace spindl::qt::test {
namespace {

TEST_F(QtWindowTest, TrackTitlesNameTheCellsTooltipsAndAccessibleNames)
{
    window.setTrackTitles({"Harbour Lights", "", "The Long Pier"});
    const struct {
        int cell;
        const char* name;
        const char* tooltip;
    } cells[] = {{0, "1. Harbour Lights", "1. Harbour Lights"},
                 {1, "Track 2", ""},
                 {2, "3. The Long Pier", "3. The Long Pier"},
                 {29, "Track 30", ""}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.cell);
        QWidget* cell = window.widgetFor(form.Picture1[static_cast<std::size_t>(c.cell)]);
        EXPECT_EQ(cell->accessibleName().toStdString(), c.name);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(cell->toolTip().toStdString(), c.tooltip);
    }
    EXPECT_EQ(form.lbl1[0].caption(), " 1") << "the caption stays";

    // Another disc, without titles.
    window.setTrackTitles({});
    EXPECT_EQ(window.widgetFor(form.Picture1[0])->accessibleName(), "Track 1");
    EXPECT_EQ(window.widgetFor(form.Picture1[0])->toolTip(), "");
}

} // namespace
} // namespace spindl::qt::test
