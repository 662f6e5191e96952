#include "bindings/qt/MessageBox.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace spindl::qt {

namespace {

// A font's size in pixels on a screen of `dpi` dots per inch.
qreal pixelsOf(const QFont& font, int dpi)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
}

// How much wider than the box's own font the title bar draws a text: in the
// system's title font, its size taken from Qt's description of it, and bold
// as most window managers draw titles (a fifth wider, to be safe). Measuring
// in the title font itself would load a font, and often first ask fontconfig
// to stand in for it, only to size the box.
qreal titleWidening(const QFont& boxFont, int dpi)
{
    static const qreal titlePixels = pixelsOf(QFontDatabase::systemFont(QFontDatabase::TitleFont), dpi);
    constexpr qreal boldWidening = 1.2;
    return titlePixels / pixelsOf(boxFont, dpi) * boldWidening;
}

} // namespace

MessageBox::MessageBox(QWidget* parent, const QString& title, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      text_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(title);
    text_->setTextFormat(Qt::PlainText);
    text_->setText(text);

    // A plain button: a standard one would look up a themed icon, and with
    // it load every image format plugin.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);

    // Room beside the title for the title bar's icon and close button, and
    // the same on the other side, where a window manager centres the title.
    const QFontMetricsF metrics(font());
    const qreal titleRoom =
        (metrics.horizontalAdvance(title) + 6 * metrics.height()) * titleWidening(font(), logicalDpiY());
    const QSize natural = sizeHint();
    setFixedSize(std::max(natural.width(), qCeil(titleRoom)), natural.height());
}

QString MessageBox::text() const
{
    return text_->text();
}

} // namespace spindl::qt
