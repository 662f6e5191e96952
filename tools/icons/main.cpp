// spindl-render-icons: draws the application icon at the sizes of the
// hicolor theme, from the same drawing as the window icon.
// Usage: spindl-render-icons DIR NAME   (writes DIR/NxN/apps/NAME.png)
#include "bindings/qt/DiscIcon.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: spindl-render-icons DIR NAME\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString file = QStringLiteral("/%1.png").arg(QString::fromLocal8Bit(argv[2]));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) || !spindl::qt::discImage(size).save(folder + file, "PNG")) {
            std::fprintf(stderr, "spindl-render-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
