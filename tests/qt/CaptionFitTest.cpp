// Fitting captions into their room: as they are when they fit, narrowed
// until they fit otherwise, never past the narrowest step.
#include "bindings/qt/CaptionFit.h"
#include "bindings/qt/Captions.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace spindl::qt::test {
namespace {

int widthIn(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

TEST(CaptionFit, NarrowsOnlyWhatDoesNotFitAndStopsAtTheNarrowest)
{
    const QFont plain = qtFont(Font{"Arial", 9.75});
    const QString text = QStringLiteral("Time Remaining:   59:59");
    const int natural = widthIn(plain, text);
    struct Case {
        const char* name;
        Narrowing narrowing;
        int room;
        bool fits;
    };
    const Case cases[] = {
        {"room to spare", Narrowing::Condense, natural + 10, true},
        {"a little short", Narrowing::Condense, natural - 10, true},
        {"far too short", Narrowing::Condense, natural / 4, false},
        {"symbols a little short", Narrowing::Shrink, natural - 10, true},
        {"symbols far too short", Narrowing::Shrink, 3, false},
        {"no room at all", Narrowing::Condense, -4, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CaptionFaces faces;
        CaptionFitter fitter(faces, plain, row.room, row.narrowing);
        const QFont& font = fitter.fontFor(text);
        if (row.room >= natural) {
            EXPECT_EQ(font, plain);
        } else if (row.fits) {
            EXPECT_LE(widthIn(font, text), row.room);
        } else if (row.narrowing == Narrowing::Condense) {
            EXPECT_EQ(font.stretch(), 60);
        } else {
            EXPECT_EQ(font.pixelSize(), 6);
        }
        EXPECT_EQ(&fitter.fontFor(text), &font) << "the same text, the same font";
    }
}

TEST(CaptionFit, AReadOutKeepsItsFaceAsItsFiguresChange)
{
    const QFont plain = qtFont(Font{"Arial", 9.75});
    // Room where the dashes fit at full width and the figures do not.
    const int room = widthIn(plain, QStringLiteral("00:00")) - 1;
    ASSERT_LE(widthIn(plain, QStringLiteral("--:--")), room);
    CaptionFaces faces;
    CaptionFitter fitter(faces, plain, room, Narrowing::Condense);
    const QFont& placeholder = fitter.fontFor(QStringLiteral("--:--"));
    for (const char* figures : {"00:00", "04:12", "59:59", "11:11"}) {
        SCOPED_TRACE(figures);
        const QFont& font = fitter.fontFor(QString::fromLatin1(figures));
        EXPECT_EQ(&font, &placeholder);
        EXPECT_LE(widthIn(font, QString::fromLatin1(figures)), room);
    }
}

} // namespace
} // namespace spindl::qt::test
