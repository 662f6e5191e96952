// Fitting captions into their room: as they are when they fit, narrowed
// until they fit otherwise, never past the narrowest step.
#include "bindings/qt/CaptionFit.h"
#include "bindings/qt/Captions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

namespace spindl::qt::test {
namespace {

qreal widthIn(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

TEST(CaptionFit, NarrowsOnlyWhatDoesNotFitAndStopsAtTheNarrowest)
{
    const QFont plain = qtFont(Font{"Arial", 9.75});
    const QString text = QStringLiteral("Time Remaining:   59:59");
    const int natural = qRound(widthIn(plain, text));
    struct Case {
        const char* name;
        Narrowing narrowing;
        int room;
        qreal narrowest; // 0: the text fits
    };
    const Case cases[] = {
        {"room to spare", Narrowing::Condense, natural + 10, 0},
        {"just the room", Narrowing::Condense, natural, 0},
        {"a little short", Narrowing::Condense, natural - 10, 0},
        {"far too short", Narrowing::Condense, natural / 4, 0.6},
        {"symbols a little short", Narrowing::Shrink, natural - 10, 0},
        {"symbols far too short", Narrowing::Shrink, 3, 6.0 / plain.pixelSize()},
        {"no room at all", Narrowing::Condense, -4, 0.6},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CaptionFaces faces;
        CaptionFitter fitter(faces, plain, row.room, row.narrowing);
        const qreal scale = fitter.scaleFor(text);
        if (row.room >= natural)
            EXPECT_EQ(scale, 1);
        else if (row.narrowest == 0)
            EXPECT_LE(qRound(widthIn(plain, text) * scale), row.room);
        else
            EXPECT_DOUBLE_EQ(scale, row.narrowest);
        EXPECT_EQ(fitter.font(), plain) << "narrowing loads no font";
        const std::uint64_t measured = fittingCounts().measurements;
        EXPECT_EQ(fitter.scaleFor(text), scale) << "the same text, the same fit";
        EXPECT_EQ(fittingCounts().measurements, measured) << "and no new measurement";
    }
}

TEST(CaptionFit, AReadOutKeepsItsScaleAsItsFiguresChange)
{
    const QFont plain = qtFont(Font{"Arial", 9.75});
    // Room where the dashes fit at full width and the figures do not.
    const int room = qRound(widthIn(plain, QStringLiteral("00:00"))) - 1;
    ASSERT_LE(widthIn(plain, QStringLiteral("--:--")), room);
    CaptionFaces faces;
    CaptionFitter fitter(faces, plain, room, Narrowing::Condense);
    const qreal placeholder = fitter.scaleFor(QStringLiteral("--:--"));
    EXPECT_LT(placeholder, 1) << "the dashes are fitted as wide as figures";
    for (const char* figures : {"00:00", "04:12", "59:59", "11:11"}) {
        SCOPED_TRACE(figures);
        const qreal scale = fitter.scaleFor(QString::fromLatin1(figures));
        EXPECT_EQ(scale, placeholder);
        EXPECT_LE(qRound(widthIn(plain, QString::fromLatin1(figures)) * scale), room);
    }
}

// Qt sorts every installed font to stand in for a face it lacks; the window
// asks only for installed faces, the model's own where it is installed.
TEST(Captions, EveryModelFontAsksForAnInstalledFace)
{
    for (const char* name : {"Arial", "MS Sans Serif", "QuickType Condensed", "Wingdings", "No Such Face"}) {
        SCOPED_TRACE(name);
        const QFont font = qtFont(Font{name, 8.25});
        ASSERT_EQ(font.families().size(), 1);
        EXPECT_FALSE(QFontDatabase::styles(font.families().first()).isEmpty());
        // Qt names a face that several foundries make "Family [foundry]".
        EXPECT_EQ(QFontInfo(font).family().section(QStringLiteral(" ["), 0, 0), font.families().first());
    }
}

} // namespace
} // namespace spindl::qt::test
